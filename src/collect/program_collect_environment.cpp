/*
 * Connects collection to the network and remembers, per thread, the facts of the latest page
 * fetch. FetchCollectPage stores them and LastCollectAnswer reads them, so the read must happen on
 * the fetching thread and before its next fetch.
 */
#include "collect/program_collect_environment.h"

#include <utility>

#include "net/page_request.h"
#include "platform/thread_exit.h"

namespace pelgrane::collect {

namespace {

// Collection makes one request at a time per thread; the latest one's facts are the thread's own.
struct LastAnswerSlot {
  CollectAnswerFacts facts;
};
CollectAnswerFacts& LastAnswer() { return platform::ThreadOwned<LastAnswerSlot>().facts; }

}  // namespace

std::string FetchCollectPage(const std::string& address) {
  net::PageRequestOptions options;
  CollectAnswerFacts facts;
  // PageRequest reports through these pointers, so `facts` has to stay in place until it returns.
  options.responseStatus = &facts.status;
  options.finalAddress = &facts.finalAddress;
  std::string body = net::PageRequest(address, options);
  LastAnswer() = std::move(facts);
  return body;
}

CollectAnswerFacts LastCollectAnswer() { return LastAnswer(); }

CollectEnvironment ProgramCollectEnvironment(app::OperationLog& log, JobList& jobList,
                                             const app::DeploymentSettings& deployment) {
  CollectEnvironment environment;
  environment.fetchPage = FetchCollectPage;
  // Only pointers are kept: the log and the job list must outlive the environment.
  environment.log = &log;
  environment.jobList = &jobList;
  environment.taobaoItemHost = deployment.taobaoItemHost;
  environment.tmallDetailHost = deployment.tmallDetailHost;
  return environment;
}

}  // namespace pelgrane::collect
