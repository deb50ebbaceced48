/*
 * Finds the lowest processor in the calling thread's affinity mask, then sets a mask of that one
 * processor on each thread listed for the process. Threads bound before a failure stay bound, even
 * though the result is then empty.
 */
#include "platform/processor_affinity.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pelgrane::platform {

std::optional<int> FirstAllowedProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return std::nullopt;
  // With processors 2 and 3 allowed, the scan stops at 2.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) return cpu;
  }
  return std::nullopt;
}

std::optional<int> BindProcessToFirstProcessor() {
  const std::optional<int> first = FirstAllowedProcessor();
  if (!first) return std::nullopt;
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(*first, &only);
  bool allBound = true;
  std::error_code error;
  // Each entry of /proc/self/task is one thread id of this process.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    // The entry's name is the decimal thread id. strtol gives 0 for a name that is no number, and
    // 0 would mean the calling thread, so such an entry is skipped.
    const pid_t tid = static_cast<pid_t>(std::strtol(task.path().filename().c_str(), nullptr, 10));
    // A thread that ended meanwhile is no failure.
    if (tid > 0 && sched_setaffinity(tid, sizeof only, &only) != 0 && errno != ESRCH) allBound = false;
  }
  // Thread id 0 is the calling thread, bound here once more after the walk.
  if (error || sched_setaffinity(0, sizeof only, &only) != 0 || !allBound) return std::nullopt;
  return first;
}

}  // namespace pelgrane::platform
