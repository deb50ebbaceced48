#pragma once
// The start-up version check: the delivered latestVersion against this program's own.
#include <optional>
#include <string_view>

#include "app/notice.h"

namespace pelgrane::app {

inline constexpr std::string_view kProgramCaption = "Pelgrane V3.58";

// The text after the last "V" with the dots removed, as a number ("Pelgrane V3.58" → 358);
// 0 when that is not a number.
int VersionNumberOf(std::string_view caption);

// The delivered latestVersion read by the program version's own rule: blanks around it and
// one leading "V" (or "v") dropped, the dots removed, then a number ("V3.59", "3.59" and "359"
// all give 359; "3.6" gives 36). Nothing for an empty or malformed value.
std::optional<long long> DeliveredVersionNumber(std::string_view latestVersion);

// "版本已升级，工具开始页右侧有下载链接！" titled "提示" when the delivered number is higher
// than the program's; nothing for an empty or malformed value.
std::optional<Notice> CheckLatestVersion(std::string_view latestVersion, std::string_view caption = kProgramCaption);

}  // namespace pelgrane::app
