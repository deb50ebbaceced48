#pragma once
// The engine as both front ends wire it: the deployment's endpoints and credentials, the
// network requests, the standard pipeline and the operation log. The front end adds its hooks.
#include "app/clock.h"
#include "app/deployment_settings.h"
#include "app/live_options.h"
#include "app/operation_log.h"
#include "collect/job_list.h"
#include "engine/download_engine.h"

namespace pelgrane::engine {

// Every message goes to `log` as LogTimestamp(clock) + message. The references must outlive
// the engine.
item::LogLine OperationLogSink(app::OperationLog& log, const app::Clock& clock = app::DefaultClock());

EngineSetup StandardEngineSetup(const app::DeploymentSettings& deployment, collect::JobList& jobList,
                                app::OperationLog& log, const app::LiveOptions& options,
                                const app::Clock& clock = app::DefaultClock());

}  // namespace pelgrane::engine
