#pragma once
// The page-range question asked before listing more than 35 result pages: which pages
// to read this time. The window and the command line both answer it; the rules and
// messages are shared here.
#include <functional>
#include <optional>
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
  OutOfBounds,        // end beyond the last page, start not below it, or a page below 1
  ReversedOrTooWide,  // start after end, or more than 35 pages between them
};

PageRangeVerdict CheckPageRange(PageRange range, int totalPages);
// The message line for a refused range ("" for an accepted one).
std::string PageRangeMessage(PageRangeVerdict verdict);

// Reads start and end box texts; text that is not a number counts as 0.
PageRange PageRangeFromTexts(std::string_view startText, std::string_view endText);

// An accepted range: read pages start..end.
void ApplyPageRange(ListSource& source, PageRange range);

// Asked when a listing has more than 35 pages, with the page count. The front end returns
// a range that CheckPageRange accepts (the window keeps asking until it has one), or
// nothing to read no pages at all.
using PageRangeQuestion = std::function<std::optional<PageRange>(int totalPages)>;

// Reads "S-E" (the command line's --pages); nothing when the text has no "-".
std::optional<PageRange> PageRangeFromArgument(std::string_view argument);

// A question answered in advance (the command line): the answer when the rules accept it;
// otherwise `refused` gets the message the window would show (GBK) and no page is read.
// Without an answer the message is the window's first message line.
PageRangeQuestion FixedPageRangeAnswer(std::optional<PageRange> answer,
                                       std::function<void(const std::string& message)> refused);

// Texts of the page-range window.
const std::string& PageRangeCaption();
const std::string& PageRangePrompt();
const std::string& PageRangeFirstMessage();

}  // namespace pelgrane::collect
