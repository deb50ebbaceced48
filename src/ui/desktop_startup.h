#pragma once
// The window's start-up sequence: splash, the core's start (deployment settings, options file,
// credentials), the main window with its settings, then the version check and the binding to
// the first processor; last, what the command line asked for (an imported list, a package path).
// main() runs it; the start-up and screenshot tests run the same function.
#include <filesystem>
#include <memory>

#include "ui/launch_options.h"
#include "ui/main_window.h"
#include "ui/window_dialogs.h"

namespace pelgrane::ui {

struct DesktopStart {
  std::unique_ptr<MainWindow> window;  // null when start-up failed (the message was shown)
};

// Runs the sequence for `programFolder`; the window is shown when it returns one. The caller
// keeps the window thread's wait hook (EventLoopWaitHook) installed for the window's lifetime.
DesktopStart StartDesktop(const std::filesystem::path& programFolder, const WindowDialogs& dialogs,
                          const LaunchOptions& launch = {});

}  // namespace pelgrane::ui
