#include "collect/program_collect_environment.h"

#include "net/page_request.h"

namespace pelgrane::collect {

std::string FetchCollectPage(const std::string& address) { return net::PageRequest(address); }

CollectEnvironment ProgramCollectEnvironment(app::OperationLog& log, JobList& jobList,
                                             const app::DeploymentSettings& deployment) {
  CollectEnvironment environment;
  environment.fetchPage = FetchCollectPage;
  environment.log = &log;
  environment.jobList = &jobList;
  environment.taobaoItemHost = deployment.taobaoItemHost;
  environment.tmallDetailHost = deployment.tmallDetailHost;
  return environment;
}

}  // namespace pelgrane::collect
