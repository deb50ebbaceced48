#pragma once
// Single-item mode of "添加到列表": each pasted line is an item page whose id and title
// become one job-list row.
#include "collect/collect_environment.h"
#include "collect/collect_mode.h"

namespace pelgrane::collect {

// Takes the box text as the pasted addresses unless the box shows the pasted marker, then
// adds one row per line in order. The first line whose page yields no id or no title ends
// the command with "  地址不正确，未识别到宝贝！"; the lines after it are not requested.
void AddSingleItems(AddressBox& box, const CollectEnvironment& environment);

}  // namespace pelgrane::collect
