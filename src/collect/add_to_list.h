#pragma once
// "添加到列表": the address box text, read by the current collect mode, becomes job-list rows.
#include "collect/collect_environment.h"
#include "collect/collect_mode.h"
#include "collect/list_source.h"
#include "collect/page_range.h"

namespace pelgrane::collect {

// Runs the command to its end: single items, or analysis, page-range question and reading.
// A blank box does nothing.
void AddToList(AddressBox& box, ListSource& source, const CollectEnvironment& environment,
               const PageRangeQuestion& askPageRange);

}  // namespace pelgrane::collect
