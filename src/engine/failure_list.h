#pragma once
// The list of the items a run could not download and why ("<package>.failed.txt"): what the
// completion report shows first behind "点击查看为什么会失败！", what the command line counts.
#include <string>
#include <utility>
#include <vector>

#include "item/item_failure.h"

namespace pelgrane::engine {

struct FailedItem {
  std::string id;
  std::string title;  // UTF-8, as the job list had it
  item::ItemFailure failure;
};

// "<package>.failed.txt" for a package path (UTF-8).
std::string FailedListPathFor(const std::string& packagePath);

// The reason in words a shop owner understands (UTF-8), without and with the host and status.
std::string FailureReasonName(item::FailureReason reason);
std::string FailureReasonText(const item::ItemFailure& failure);

// The file: a byte-order mark (Notepad then reads UTF-8), then "id<TAB>title<TAB>reason" and
// CR LF for each item.
std::string FailedListFile(const std::vector<FailedItem>& items);

// How many items failed for each reason, in the order of the reasons.
std::vector<std::pair<item::FailureReason, int>> FailureCounts(const std::vector<FailedItem>& items);

}  // namespace pelgrane::engine
