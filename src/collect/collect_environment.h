#pragma once
// What the collection commands need from their surroundings: a way to fetch a page, the
// operation log, the job list, the two hosts of the deployment settings, and a hook that
// lets the front end process its pending events between steps.
#include <functional>
#include <optional>
#include <string>

#include "app/operation_log.h"
#include "collect/job_list.h"

namespace pelgrane::collect {

// Fetches one address the way collection does (GET, address only, the 60-second limit,
// redirects followed, the shared cookie store) and returns the raw response bytes;
// empty on failure.
using PageFetch = std::function<std::string(const std::string& address)>;

// A listing answer that was the marketplace turning the request away (its login page, a
// verification page, a "not now" status) in place of a result page.
struct ListingBlock {
  std::string host;
  std::string logLine;  // GBK
};
// Judges the bytes `fetchPage` just gave for `address`; nothing when they are a page.
using ListingBlockCheck =
    std::function<std::optional<ListingBlock>(const std::string& address, const std::string& bytes)>;
// Rides out the `attempt`-th block in a row of one page request (1-based): true once the page
// may be asked for again, false to give the listing up.
using ListingBlockWait = std::function<bool(const std::string& host, int attempt)>;

struct CollectEnvironment {
  PageFetch fetchPage;
  app::OperationLog* log = nullptr;
  JobList* jobList = nullptr;          // its change notices carry the row count for the count label
  std::string taobaoItemHost;          // builds listed rows' addresses; not a shop
  std::string tmallDetailHost;         // not a shop either
  std::function<void()> letEventsRun;  // optional
  // Both optional; without a check every answer counts as a page, without a wait a block ends
  // the listing.
  ListingBlockCheck blockOf;
  ListingBlockWait waitOutBlock;
};

}  // namespace pelgrane::collect
