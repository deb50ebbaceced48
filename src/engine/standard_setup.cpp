/*
 * Gathers what one engine run needs into an EngineSetup: the log, options and clock are held by
 * pointer or reference, while hosts, credentials and blocking rules are derived from the
 * deployment settings.
 */
#include "engine/standard_setup.h"

#include "app/log_timestamp.h"
#include "engine/blocking_settings.h"
#include "engine/network_fetchers.h"

namespace pelgrane::engine {

item::LogLine OperationLogSink(app::OperationLog& log, const app::Clock& clock) {
  // The timestamp is taken when a message is logged, not when the sink is made.
  return [&log, &clock](const std::string& message) { log.AppendLog(app::LogTimestamp(clock) + message); };
}

EngineSetup StandardEngineSetup(const app::DeploymentSettings& deployment, collect::JobList& jobList,
                                app::OperationLog& log, const app::LiveOptions& options, const app::Clock& clock) {
  EngineSetup setup;
  setup.jobList = &jobList;
  setup.log = OperationLogSink(log, clock);
  setup.options = &options;
  setup.endpoints = EndpointsFrom(deployment);
  setup.credentials = deployment.credentialList;
  setup.fetchers = NetworkFetchers();
  setup.pipeline = stages::ItemPipeline::Standard();
  setup.now = [&clock] { return clock.Now(); };
  // Without this test an empty program folder would give the relative path "options", resolved
  // against the current directory.
  if (!deployment.programFolder.empty()) setup.categoryCacheFolder = deployment.programFolder / "options";
  const BlockingSettings blocking = BlockingSettingsFrom(deployment);
  setup.blockMarkers = blocking.markers;
  setup.pacing = blocking.pacing;
  return setup;
}

}  // namespace pelgrane::engine
