// throughput_runner COST_FILE PROGRAM ARGS...: runs PROGRAM with this process's streams, waits
// for it and writes "exit-status cpu-seconds peak-resident-KB" of PROGRAM alone to COST_FILE.
// A small program of its own so that the peak it hands on at exec is its own few megabytes,
// not the harness's (see child_process.h), and its start-up adds little to the wall time.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: throughput_runner COST_FILE PROGRAM [ARGS...]\n");
    return 2;
  }
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) return 1;
  int raw = 0;
  rusage usage{};
  if (wait4(pid, &raw, 0, &usage) != pid) return 1;
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%d %.6f %ld\n", status, cpu, usage.ru_maxrss);
  std::fclose(out);
  return status == 0 ? 0 : 1;
}
