#pragma once
// Runs one program to its end and reports what it cost: wall time from spawn to exit, and the
// CPU time and peak resident memory of that process alone, so the world in the harness process
// never counts against the program measured. The program is started by the small
// `throughput_runner`, which waits for it (wait4) and writes its cost to a file: Linux counts
// the resident peak of the address space a process replaces at exec into that process's peak,
// and a child spawned straight from the harness would carry the harness's own peak.
#include <string>
#include <vector>

namespace pelgrane::bench {

struct ChildCost {
  int exitStatus = -1;  // -1 when it could not be started or did not exit normally
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user + system
  long peakRssKb = 0;
};

// `argv[0]` is the program path; stdout and stderr go to `outputPath` (created or truncated).
ChildCost RunChild(const std::vector<std::string>& argv, const std::string& outputPath);

}  // namespace pelgrane::bench
