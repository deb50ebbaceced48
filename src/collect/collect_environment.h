#pragma once
// What the collection commands need from their surroundings: a way to fetch a page, the
// operation log, the job list, the two hosts of the deployment settings, and a hook that
// lets the front end process its pending events between steps.
#include <functional>
#include <string>

#include "app/operation_log.h"
#include "collect/job_list.h"

namespace pelgrane::collect {

// Fetches one address the way collection does (GET, address only, the 60-second limit,
// redirects followed, the shared cookie store) and returns the raw response bytes;
// empty on failure.
using PageFetch = std::function<std::string(const std::string& address)>;

struct CollectEnvironment {
  PageFetch fetchPage;
  app::OperationLog* log = nullptr;
  JobList* jobList = nullptr;  // its change notices carry the row count for the count label
  std::string taobaoItemHost;   // builds listed rows' addresses; not a shop
  std::string tmallDetailHost;  // not a shop either
  std::function<void()> letEventsRun;  // optional
};

}  // namespace pelgrane::collect
