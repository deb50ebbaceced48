#pragma once
// Cutting values out of page text by the texts that surround them.
#include <string>
#include <string_view>

namespace pelgrane::text {

// Stands for one double quote inside a marker ("title#引号:#引号"), stored in GBK.
extern const std::string kQuotePlaceholder;

// Text between the first `start` (searched from the 1-based startPosition) and the
// following `end`. Placeholders in the markers become '"'. Letter case is ignored
// unless caseSensitive. Empty when either marker is missing.
std::string TextBetween(std::string_view text, std::string_view start, std::string_view end, long startPosition = 0,
                        bool caseSensitive = false);

// Everything before the first `marker` at or after the 1-based startPosition; empty if absent.
std::string TextLeftOf(std::string_view text, std::string_view marker, long startPosition = 0,
                       bool caseInsensitive = false);

// Everything after the last `marker`; empty if absent.
std::string TextAfterLast(std::string_view text, std::string_view marker, bool caseInsensitive = false);

// Letter-case-exact slice: after `start` up to the next `end`; either marker may be empty.
std::string SliceBetween(std::string_view text, std::string_view start, std::string_view end);

}  // namespace pelgrane::text
