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

// What the bytes of the calling thread's latest FetchCollectPage cannot tell, for telling a
// block from a page: the final status (0 when no answer came) and the address after redirects.
struct CollectAnswerFacts {
  long status = 0;
  std::string finalAddress;
};
CollectAnswerFacts LastCollectAnswer();

// The front end may still set `letEventsRun`, `blockOf` and `waitOutBlock` on the result.
CollectEnvironment ProgramCollectEnvironment(app::OperationLog& log, JobList& jobList,
                                             const app::DeploymentSettings& deployment);

}  // namespace pelgrane::collect
