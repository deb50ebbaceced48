/*
 * Puts a run's failed items into words, as a tab-separated list for a file and as totals per
 * reason. A line of the list takes its last column from FailureReasonText, which extends the fixed
 * wording of FailureReasonName with what is known about the host. The text stays in UTF-8
 * throughout, unlike the GBK log messages.
 */
#include "engine/failure_list.h"

#include <algorithm>

namespace pelgrane::engine {

std::string FailedListPathFor(const std::string& packagePath) { return packagePath + ".failed.txt"; }

std::string FailureReasonName(item::FailureReason reason) {
  switch (reason) {
    case item::FailureReason::RetrievalEmpty:
      return "没有取到宝贝页面";
    case item::FailureReason::TimedOut:
      return "宝贝页面等了太久没有打开（超时）";
    case item::FailureReason::ItemNotFound:
      return "宝贝已下架或不存在";
    case item::FailureReason::NoTitle:
      return "宝贝页面里没有标题（可能已下架或要求登录）";
    case item::FailureReason::Blocked:
      return "淘宝要求验证或登录，宝贝没有下载";
    case item::FailureReason::Stopped:
      return "任务被停止，宝贝没有下载完";
    case item::FailureReason::None:
      break;
  }
  // Reached by None and by a value without a case above.
  return "原因不明";
}

// The order of the tests matters: no host gives the bare reason, and a nonzero status wins over
// the Blocked wording. So Blocked with status 403 reports HTTP 403, and with status 0 names just
// the site.
std::string FailureReasonText(const item::ItemFailure& failure) {
  std::string text = FailureReasonName(failure.reason);
  if (failure.host.empty()) return text;
  if (failure.status != 0) return text + "（" + failure.host + " 回答 HTTP " + std::to_string(failure.status) + "）";
  // A login or verification page is an answer, only not the item.
  if (failure.reason == item::FailureReason::Blocked) return text + "（网站 " + failure.host + "）";
  return text + "（" + failure.host + " 没有回答）";
}

std::string FailedListFile(const std::vector<FailedItem>& items) {
  // A tab or line end inside a title would break the line apart.
  const auto flat = [](std::string text) {
    // Each such character becomes one space, so a CR LF pair leaves two.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return text;
  };
  // The UTF-8 byte order mark comes first, even when the list is empty.
  std::string file = "\xEF\xBB\xBF";
  for (const FailedItem& item : items) {
    file += flat(item.id) + '\t' + flat(item.title) + '\t' + FailureReasonText(item.failure) + "\r\n";
  }
  return file;
}

std::vector<std::pair<item::FailureReason, int>> FailureCounts(const std::vector<FailedItem>& items) {
  std::vector<std::pair<item::FailureReason, int>> counts;
  for (const FailedItem& item : items) {
    auto found = std::find_if(counts.begin(), counts.end(),
                              [&](const auto& count) { return count.first == item.failure.reason; });
    if (found == counts.end()) {
      counts.emplace_back(item.failure.reason, 1);
    } else {
      ++found->second;
    }
  }
  // The workers finish in any order: the reasons' own order keeps the summary the same.
  std::sort(counts.begin(), counts.end());
  // Each reason occurs once, so the pairs are ordered by reason and the count never decides.
  return counts;
}

}  // namespace pelgrane::engine
