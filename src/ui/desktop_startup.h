#pragma once
// The window's start-up sequence: splash, the core's start (deployment settings, options file,
// credentials), the main window with its settings, then the version check and the binding to
// the first processor. main() runs it; the screenshot test runs the same function.
#include <filesystem>
#include <memory>

#include "ui/main_window.h"
#include "ui/window_dialogs.h"

namespace pelgrane::ui {

struct DesktopStart {
  std::unique_ptr<MainWindow> window;  // null when start-up failed (the message was shown)
};

// Runs the sequence for `programFolder`; the window is shown when it returns one. The caller
// keeps the window thread's wait hook (EventLoopWaitHook) installed for the window's lifetime.
DesktopStart StartDesktop(const std::filesystem::path& programFolder, const WindowDialogs& dialogs);

}  // namespace pelgrane::ui
