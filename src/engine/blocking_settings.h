#pragma once
// The blocking and pacing values of deployment.ini as the engine and the command line use them.
#include <chrono>

#include "app/deployment_settings.h"
#include "engine/block_detection.h"
#include "engine/pacing_settings.h"

namespace pelgrane::engine {

// How the command line, with nobody to log in, rides out a block: it waits, then lets the
// run try again; the wait doubles each time up to the longest; after `tries` waits in a row
// without an item finishing it stops the run and writes what is done.
struct BlockRetry {
  std::chrono::milliseconds firstWait{30000};
  std::chrono::milliseconds longestWait{600000};
  int tries = 5;
};

struct BlockingSettings {
  BlockMarkers markers;
  PacingSettings pacing;
  BlockRetry retry;
};

// Seconds may carry a fraction ("0.05"); a value that is not a number (or is negative) keeps
// the default.
BlockingSettings BlockingSettingsFrom(const app::DeploymentSettings& deployment);

}  // namespace pelgrane::engine
