#pragma once
// The console of the command line: its output is UTF-8 with LF line ends on every system, and
// Ctrl-C (POSIX: SIGINT, SIGTERM; Windows: the console control events) stops a run instead of
// killing the process.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelgrane::platform {

// Makes stdout and stderr take UTF-8 bytes unchanged (Windows: binary mode, console code page
// 65001). Nothing to do on POSIX.
void PrepareConsoleOutput();

// For a window program that prints only for --help, --version and bad options: on Windows it
// has no console of its own, so it prints into the console it was started from, if any (output
// already sent to a file or pipe stays there). Nothing to do on POSIX.
void UseStartingConsole();

// Whether the stream is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

// The program's arguments after its name, as UTF-8 (Windows: from the UTF-16 command line, as
// argv holds them in the ANSI code page).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// While it lives, a console stop request calls the function given to Watch instead of ending
// the process. Create it before any other thread starts: POSIX blocks the signals here so that
// every later thread inherits the block and one watching thread takes them.
class ConsoleStop {
 public:
  ConsoleStop();
  ~ConsoleStop();
  ConsoleStop(const ConsoleStop&) = delete;
  ConsoleStop& operator=(const ConsoleStop&) = delete;

  // Starts watching; `onStop` may run on another thread, once for each request.
  void Watch(std::function<void()> onStop);
  // Stops watching: `onStop` is not running and will not run again.
  void EndWatch();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelgrane::platform
