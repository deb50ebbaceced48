#pragma once
// How politely a run paces its requests per host (see host_pacing.h), as the deployment
// settings give it.
#include <chrono>

namespace pelgrane::engine {

struct PacingSettings {
  std::chrono::milliseconds minimumInterval{0};   // per host; 0: off
  std::chrono::milliseconds slowdownStart{3000};  // the interval right after a block; 0: no slow-down
  int cleanAnswersPerHalving = 10;                // clean answers from the host that halve the slow-down
};

}  // namespace pelgrane::engine
