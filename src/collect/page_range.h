#pragma once
// The page-range question asked before listing more than 35 result pages: which pages
// to read this time. The window and the command line both answer it; the rules and
// messages are shared here.
#include <string>
#include <string_view>

#include "collect/list_source.h"

namespace pelgrane::collect {

// More pages than this make the listing ask for a range.
inline constexpr int kPagesWithoutQuestion = 35;

struct PageRange {
  int start = 0;
  int end = 0;
};

enum class PageRangeVerdict {
  Accepted,
  OutOfBounds,         // end beyond the last page, start not below it, or a page below 1
  ReversedOrTooWide,   // start after end, or more than 35 pages between them
};

PageRangeVerdict CheckPageRange(PageRange range, int totalPages);
// The message line for a refused range ("" for an accepted one).
std::string PageRangeMessage(PageRangeVerdict verdict);

// Reads start and end box texts; text that is not a number counts as 0.
PageRange PageRangeFromTexts(std::string_view startText, std::string_view endText);

// An accepted range: read pages start..end.
void ApplyPageRange(ListSource& source, PageRange range);

// Texts of the page-range window.
const std::string& PageRangeCaption();
const std::string& PageRangePrompt();
const std::string& PageRangeFirstMessage();

}  // namespace pelgrane::collect
