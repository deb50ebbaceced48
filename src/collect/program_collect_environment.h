#pragma once
// The program's own wiring of the collection commands: pages come through PageRequest
// (GET with the address alone, the 60-second limit, redirects followed, the shared cookie
// store) and the two hosts from the deployment settings.
#include <string>

#include "app/deployment_settings.h"
#include "app/operation_log.h"
#include "collect/collect_environment.h"
#include "collect/job_list.h"

namespace pelgrane::collect {

std::string FetchCollectPage(const std::string& address);

// The front end may still set `letEventsRun` on the result.
CollectEnvironment ProgramCollectEnvironment(app::OperationLog& log, JobList& jobList,
                                             const app::DeploymentSettings& deployment);

}  // namespace pelgrane::collect
