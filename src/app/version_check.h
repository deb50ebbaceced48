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

// "版本已升级，工具开始页右侧有下载链接！" titled "提示" when latestVersion is a number
// higher than the program's; nothing for an empty or malformed value.
std::optional<Notice> CheckLatestVersion(std::string_view latestVersion,
                                         std::string_view caption = kProgramCaption);

}  // namespace pelgrane::app
