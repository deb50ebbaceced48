#pragma once
// What a run is made of: the job list, the options, the addresses, credentials and fetchers the
// stages get, the pipeline, the front end's hooks and the blocking and pacing settings.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/credentials.h"
#include "app/live_options.h"
#include "collect/job_list.h"
#include "engine/block_detection.h"
#include "engine/engine_front_end.h"
#include "engine/pacing_settings.h"
#include "item/endpoints.h"
#include "item/item_context.h"
#include "item/item_fetchers.h"
#include "stages/item_pipeline.h"

namespace pelgrane::engine {

inline constexpr int kWorkerCount = 5;
inline constexpr std::size_t kMaxJobs = 1000;

struct EngineSetup {
  collect::JobList* jobList = nullptr;
  item::LogLine log;                          // puts the log timestamp in front of each message
  const app::LiveOptions* options = nullptr;  // clean-up options and the package format
  item::EngineEndpoints endpoints;
  std::vector<app::CredentialPair> credentials;
  item::ItemFetchers fetchers;
  stages::ItemPipeline pipeline = stages::ItemPipeline::Standard();
  std::function<std::filesystem::path()> desktopFolder;        // default: DesktopFolder()
  std::function<std::chrono::system_clock::time_point()> now;  // default: the system clock
  EngineFrontEnd frontEnd;
  std::filesystem::path categoryCacheFolder;  // options/ of the program folder; empty: no cache files
  BlockMarkers blockMarkers;                  // empty: no answer counts as a block
  PacingSettings pacing;                      // default: no least interval, a slow-down after a block
};

}  // namespace pelgrane::engine
