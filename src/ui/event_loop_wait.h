#pragma once
// The window thread's wait hook: while a page request started from a button waits, a local
// QEventLoop runs, so the window repaints and takes input. The loop ends when the transfer
// ends (the network thread posts a quit) or at the request's deadline.
#include "net/wait_hook.h"

namespace pelgrane::ui {

net::WaitHook EventLoopWaitHook();

// Once the program is ending, event loops return at once; the hook then waits plainly (the
// window thread's requests are cancelled as well, so that takes a moment only).
void MarkProgramEnding();
const std::atomic<bool>* ProgramEndingFlag();

}  // namespace pelgrane::ui
