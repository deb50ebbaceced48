/*
 * Sets up console output, reads the UTF-16 command line and turns console control events into
 * calls of the watching function. Windows calls the handler without any context, so the handler
 * finds that function through the global `watcher`, guarded by `watchMutex`. Watch fills it in and
 * EndWatch clears it.
 */
#include "platform/console.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <mutex>

namespace pelgrane::platform {

void PrepareConsoleOutput() {
  // In text mode the C runtime would write each LF as CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

void UseStartingConsole() {
  // GetFileType says whether output already goes somewhere (a file, a pipe, a console).
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output != nullptr && output != INVALID_HANDLE_VALUE && GetFileType(output) != FILE_TYPE_UNKNOWN) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

std::vector<std::string> Utf8Arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    // The length -1 makes the size include the terminating NUL: "ab" gives 3. If the conversion
    // fails, the one-character string below shrinks to an empty argument, so later arguments keep
    // their positions.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 1u, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
    text.resize(text.size() - 1);  // the terminating NUL
    arguments.push_back(std::move(text));
  }
  LocalFree(wide);
  return arguments;
}

namespace {

std::mutex watchMutex;
std::function<void()>* watcher = nullptr;  // the one ConsoleStop watching, if any

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // Held during the callback, so EndWatch cannot return while `onStop` is running. For the same
  // reason `onStop` must not call Watch or EndWatch itself: the mutex is not recursive.
  std::lock_guard lock(watchMutex);
  // FALSE passes the event on to the next handler, in the end to the system's default one, which
  // ends the process.
  if (watcher == nullptr) return FALSE;
  (*watcher)();
  return TRUE;
}

}  // namespace

struct ConsoleStop::State {
  std::function<void()> onStop;
};

ConsoleStop::ConsoleStop() : state_(std::make_unique<State>()) {}

void ConsoleStop::Watch(std::function<void()> onStop) {
  {
    std::lock_guard lock(watchMutex);
    state_->onStop = std::move(onStop);
    watcher = &state_->onStop;
  }
  // Registered only after `watcher` is set, so the first event already finds its function.
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

ConsoleStop::~ConsoleStop() { EndWatch(); }

void ConsoleStop::EndWatch() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  std::lock_guard lock(watchMutex);
  // Clears only its own registration; one made since by another ConsoleStop stays.
  if (watcher == &state_->onStop) watcher = nullptr;
}

}  // namespace pelgrane::platform
