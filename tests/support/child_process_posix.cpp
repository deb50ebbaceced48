/*
 * Starts a program with posix_spawn, reads its standard output through a pipe and collects its
 * exit code. A pid of -1 marks a failed start, after which Terminate does nothing and Wait gives
 * -1. Once waited is set, the pid is no longer used for signals or waiting.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace pelgrane::testing {

struct ChildProcess::State {
  pid_t pid = -1;
  std::FILE* output = nullptr;
  bool waited = false;
  int code = -1;
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& errorFile, const std::filesystem::path& outputFile)
    : state_(std::make_unique<State>()) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made by dup2 lacks the flag and
  // stays open as its standard output.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputFile.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  const std::string error = errorFile.empty() ? std::string("/dev/null") : errorFile.string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into words, which must not change until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (posix_spawn(&state_->pid, words[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) state_->pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent's write end is closed by now, so reading ends when the child's side closes;
  // otherwise ReadLine would wait forever.
  state_->output = ::fdopen(out[0], "r");
}

ChildProcess::~ChildProcess() {
  if (state_->pid > 0 && !state_->waited) {
    Terminate();
    Wait();
  }
  if (state_->output != nullptr) std::fclose(state_->output);
}

bool ChildProcess::started() const { return state_->pid > 0; }

bool ChildProcess::ReadLine(std::string& line) {
  line.clear();
  if (state_->output == nullptr) return false;
  for (int c; (c = std::fgetc(state_->output)) != EOF;) {
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  // A last line without a line end still counts; the next call returns false.
  return !line.empty();
}

void ChildProcess::Terminate() {
  // After the wait the system may give the pid to another process.
  if (state_->pid > 0 && !state_->waited) ::kill(state_->pid, SIGKILL);
}

int ChildProcess::Wait() {
  if (state_->pid <= 0) return -1;
  if (!state_->waited) {
    int status = 0;
    if (::waitpid(state_->pid, &status, 0) == state_->pid && WIFEXITED(status)) state_->code = WEXITSTATUS(status);
    state_->waited = true;
  }
  return state_->code;
}

long ChildProcess::Id() const { return state_->pid; }

}  // namespace pelgrane::testing
