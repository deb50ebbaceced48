#pragma once
// Another program of this build started by a test: its standard output read line by line, its
// standard error into a file, its end awaited or forced. POSIX: posix_spawn and a pipe;
// Windows: CreateProcessW and an anonymous pipe.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pelgrane::testing {

class ChildProcess {
 public:
  // Exit code a forced end leaves on Windows (TerminateProcess); POSIX reports a signal instead.
  static constexpr int kTerminatedCode = 255;

  // `arguments` are UTF-8. `errorFile` empty: standard error goes nowhere. `outputFile` given:
  // standard output goes there instead of to ReadLine.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& errorFile = {}, const std::filesystem::path& outputFile = {});
  ~ChildProcess();  // forces an end if the program still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const;
  // The next line of standard output without its line end; false at the end of the output.
  bool ReadLine(std::string& line);
  // Ends the program at once (POSIX: SIGKILL; Windows: TerminateProcess with kTerminatedCode).
  void Terminate();
  // Waits for the end: the exit code, or -1 when a signal ended it.
  int Wait();
  // The system's process id, for a test that sends a POSIX signal.
  long Id() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelgrane::testing
