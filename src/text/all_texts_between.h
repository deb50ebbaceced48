#pragma once
// Every text that stands between two markers, in page order: the markers become a line-dialect
// pattern start + "(.*?)" + end with "?", "*" and "+" escaped and nothing else, so a "." in a
// marker still matches any character (but LF), and letter case is ignored.
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::text {

std::vector<std::string> AllTextsBetween(std::string_view text, std::string_view start, std::string_view end);

}  // namespace pelgrane::text
