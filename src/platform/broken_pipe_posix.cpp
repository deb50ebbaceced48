/*
 * Ignores SIGPIPE for the whole process, so such writes fail with EPIPE.
 */
#include "platform/broken_pipe.h"

#include <csignal>

namespace pelgrane::platform {

void IgnoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace pelgrane::platform
