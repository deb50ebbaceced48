#pragma once
// Every text that stands between two markers, in page order: the markers become a line-dialect
// pattern start + "(.*?)" + end with "?", "*" and "+" escaped and nothing else, so a "." in a
// marker still matches any character (but LF), and letter case is ignored.
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::text {

// A search given up on a hostile text keeps the texts found before it; `complete` (when
// given) then becomes false.
std::vector<std::string> AllTextsBetween(std::string_view text, std::string_view start, std::string_view end,
                                         bool* complete = nullptr);

}  // namespace pelgrane::text
