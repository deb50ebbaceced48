#pragma once
// A program the tool starts and watches without talking to it through pipes (the login
// browser). The arguments go to it as a list, never through a shell, so no character in them
// can start another command. POSIX: posix_spawn in a process group of its own; Windows:
// CreateProcessW with every argument quoted as the C runtime splits a command line.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pelgrane::platform {

class LaunchedProgram {
 public:
  // Starts `program` (UTF-8 `arguments`); its standard streams go nowhere.
  LaunchedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  // Ends the program (and on POSIX its process group) when it still runs.
  ~LaunchedProgram();
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;

  bool Started() const;
  // Why it could not be started (system text); empty once started.
  const std::string& Reason() const;
  // True until the program has ended.
  bool Running();
  // Waits at most `limit` for the end; true when it has ended.
  bool WaitForEnd(std::chrono::milliseconds limit);
  // Ends it at once (POSIX: SIGKILL to its process group; Windows: TerminateProcess).
  void Terminate();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelgrane::platform
