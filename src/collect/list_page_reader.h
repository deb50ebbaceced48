#pragma once
// List and shop mode of "添加到列表": the analysis of the entered address and its first
// result page, then the reading of the result pages into job-list rows.
#include <string_view>

#include "collect/collect_environment.h"
#include "collect/collect_mode.h"
#include "collect/list_source.h"

namespace pelgrane::collect {

// Works out the shop host and (in list mode) the category key of `address`, reads the
// first result page and its page count (a block the front end gives up on fails it too). On success `totalPages` > 0
// and `pagesDone` = 0; on failure the reason is logged and both counters keep their earlier values.
bool AnalyseListAddress(std::string_view address, CollectMode mode, ListSource& source,
                        const CollectEnvironment& environment);

// Reads pages pagesDone+1 .. totalPages, one request after another, appending a row per
// listed item. `workerNumber` only appears in the log lines. False when a block made the front
// end give the listing up: the reason is logged, pagesDone stays before the unread page.
bool ReadListPages(int workerNumber, CollectMode mode, ListSource& source, const CollectEnvironment& environment);

}  // namespace pelgrane::collect
