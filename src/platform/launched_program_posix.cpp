/*
 * Starts the program with posix_spawn and follows it by polling waitpid. `pid` says whether it was
 * started and `ended` whether its end has been seen. Running is the one place that collects the
 * exit status and sets `ended`; WaitForEnd and the destructor rely on it.
 */
#include "platform/launched_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace pelgrane::platform {

struct LaunchedProgram::State {
  pid_t pid = -1;
  bool ended = false;
  std::string reason;
};

LaunchedProgram::LaunchedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    : state_(std::make_unique<State>()) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own: ending it ends the helpers a browser starts as well.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // 0 makes the child's own pid the group number, which is why Terminate can address the group as
  // the negative pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // `argv` points into the strings of `words`, so `words` must not change until posix_spawn has
  // returned.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The error comes back as the result, not in `errno`. The path is used as given, without a
  // search through PATH.
  const int error = posix_spawn(&state_->pid, words[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // After a failure the content of `pid` is not defined, and Started relies on it.
    state_->pid = -1;
    state_->reason = std::strerror(error);
  }
}

LaunchedProgram::~LaunchedProgram() {
  if (Started() && Running()) {
    Terminate();
    // Waiting also collects the exit status, so no zombie process stays behind; the limit keeps
    // the destructor from hanging.
    WaitForEnd(std::chrono::seconds(5));
  }
}

bool LaunchedProgram::Started() const { return state_->pid > 0; }

const std::string& LaunchedProgram::Reason() const { return state_->reason; }

bool LaunchedProgram::Running() {
  if (!Started() || state_->ended) return false;
  int status = 0;
  const pid_t done = ::waitpid(state_->pid, &status, WNOHANG);
  // ECHILD means there is no such child left to wait for, which counts as ended.
  if (done == state_->pid || (done < 0 && errno == ECHILD)) state_->ended = true;
  return !state_->ended;
}

bool LaunchedProgram::WaitForEnd(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The state is checked before the deadline, so a limit of 0 still asks once. A program that
  // never started returns true at once.
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void LaunchedProgram::Terminate() {
  // Once the exit status is collected, the system may give the pid to another process, which must
  // not receive the signal.
  if (!Started() || state_->ended) return;
  ::kill(-state_->pid, SIGKILL);
  ::kill(state_->pid, SIGKILL);
}

}  // namespace pelgrane::platform
