/*
 * Spawns the runner with the program's command line and reads the cost back from a file beside the
 * output. Wall time is taken here, around spawn and wait; the other figures come from that file.
 * An early return leaves the status at -1.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

extern char** environ;

namespace pelgrane::bench {

ChildCost RunChild(const std::vector<std::string>& argv, const std::string& outputPath) {
  ChildCost cost;
  const std::string costFile = outputPath + ".cost";
  // A file left by an earlier run must not pass for this run's cost.
  std::remove(costFile.c_str());
  std::vector<std::string> runner = {PELGRANE_CHILD_RUNNER_EXE, costFile};
  runner.insert(runner.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  // These pointers borrow from `runner`, which must stay unchanged until the spawn.
  for (const std::string& arg : runner) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Follows the open, so stderr joins stdout in the output file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return cost;

  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return cost;
  cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream in(costFile);
  // Same field order as the runner writes, for example "0 1.250000 40960".
  if (!(in >> cost.exitStatus >> cost.cpuSeconds >> cost.peakRssKb)) cost.exitStatus = -1;
  std::remove(costFile.c_str());
  return cost;
}

}  // namespace pelgrane::bench
