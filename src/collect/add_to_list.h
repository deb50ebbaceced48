#pragma once
// "添加到列表": the address box text, read by the current collect mode, becomes job-list rows.
#include <functional>
#include <optional>

#include "collect/collect_environment.h"
#include "collect/collect_mode.h"
#include "collect/list_source.h"
#include "collect/page_range.h"

namespace pelgrane::collect {

// Asked when a listing has more than 35 pages, with the page count. The front end returns
// a range that CheckPageRange accepts (the window keeps asking until it has one), or
// nothing to read no pages at all.
using PageRangeQuestion = std::function<std::optional<PageRange>(int totalPages)>;

// Runs the command to its end: single items, or analysis, page-range question and reading.
// A blank box does nothing.
void AddToList(AddressBox& box, ListSource& source, const CollectEnvironment& environment,
               const PageRangeQuestion& askPageRange);

}  // namespace pelgrane::collect
