/*
 * Judges which result pages a listing may read and words the refusals. Two texts become a
 * PageRange, CheckPageRange holds it against the page count, and PageRangeMessage turns the
 * verdict into a line for the user. ApplyPageRange does no checking itself, so it must get an
 * accepted range only. FixedPageRangeAnswer wraps the same check in a callback for a range known
 * beforehand.
 */
#include "collect/page_range.h"

#include "collect/address_recognition.h"
#include "collect/collect_texts.h"

namespace pelgrane::collect {

PageRangeVerdict CheckPageRange(PageRange range, int totalPages) {
  const long long start = range.start;
  const long long end = range.end;
  // Bounds come first, so a range that is both out of bounds and reversed gets the bounds message.
  // The last page cannot be a start: of 40 pages, 40-40 is refused and 39-40 passes.
  if (end > totalPages || start >= totalPages || start < 1 || end < 1) return PageRangeVerdict::OutOfBounds;
  // This compares the difference, not the number of pages: 1-36 differs by 35 and passes, 1-37
  // does not.
  if (end - start > kPagesWithoutQuestion || start > end) return PageRangeVerdict::ReversedOrTooWide;
  return PageRangeVerdict::Accepted;
}

std::string PageRangeMessage(PageRangeVerdict verdict) {
  switch (verdict) {
    case PageRangeVerdict::Accepted:
      return {};
    case PageRangeVerdict::OutOfBounds:
      return Gbk("起始页或结束页输入有误！请修改！");
    case PageRangeVerdict::ReversedOrTooWide:
      return Gbk("超始页大于结束页或间隔大于35页！请修改！");
  }
  return {};
}

PageRange PageRangeFromTexts(std::string_view startText, std::string_view endText) {
  return {NumberFromText(startText), NumberFromText(endText)};
}

void ApplyPageRange(ListSource& source, PageRange range) {
  source.totalPages = range.end;
  // Pages before the start count as done: 3-10 gives pagesDone 2 and totalPages 10, which replaces
  // the listing's real page count.
  source.pagesDone = range.start - 1;
}

std::optional<PageRange> PageRangeFromArgument(std::string_view argument) {
  const std::size_t dash = argument.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  return PageRangeFromTexts(argument.substr(0, dash), argument.substr(dash + 1));
}

PageRangeQuestion FixedPageRangeAnswer(std::optional<PageRange> answer,
                                       std::function<void(const std::string& message)> refused) {
  // The callback holds its own copies, so it may be called after this function has returned.
  return [answer, refused = std::move(refused)](int totalPages) -> std::optional<PageRange> {
    if (!answer) {
      if (refused) refused(PageRangeFirstMessage());
      return std::nullopt;
    }
    const PageRangeVerdict verdict = CheckPageRange(*answer, totalPages);
    if (verdict == PageRangeVerdict::Accepted) return answer;
    if (refused) refused(PageRangeMessage(verdict));
    return std::nullopt;
  };
}

const std::string& PageRangeCaption() { return Gbk("待列出宝贝数量太多！"); }

const std::string& PageRangePrompt() {
  return Gbk("一次性列出宝贝太多有可能引起淘宝锁定IP！请输入本次列出的宝贝的起始和结尾页码！建议间隔不超过35页！\r\n");
}

const std::string& PageRangeFirstMessage() { return Gbk("间隔超过35页！请修改！"); }

}  // namespace pelgrane::collect
