/*
 * Checks how a page range is read from text, judged against the total number of pages and applied
 * to a listing's counters. The same verdict decides whether an answer given in advance is passed
 * on or reported as a message.
 */
#include <gtest/gtest.h>

#include "collect/page_range.h"
#include "collect_test_support.h"

namespace pelgrane::collect {
namespace {

using testing::G;

TEST(PageRange, Rules) {
  struct Case {
    std::string start;
    std::string end;
    int total;
    PageRangeVerdict verdict;
  };
  // The width rule compares end minus start with 35, so 1-36 passes although it covers 36 pages,
  // and 1-37 fails. The bounds verdict takes precedence: 1-41 of 40 is also too wide but counts as
  // out of bounds. Text that is no number ends up out of bounds too.
  const Case cases[] = {
      {"1", "36", 40, PageRangeVerdict::Accepted},
      {"5", "40", 40, PageRangeVerdict::Accepted},
      {"39", "40", 40, PageRangeVerdict::Accepted},
      {"1", "37", 40, PageRangeVerdict::ReversedOrTooWide},
      {"20", "10", 40, PageRangeVerdict::ReversedOrTooWide},
      {"40", "40", 40, PageRangeVerdict::OutOfBounds},  // the start must lie below the last page
      {"1", "41", 40, PageRangeVerdict::OutOfBounds},
      {"0", "10", 40, PageRangeVerdict::OutOfBounds},
      {"", "", 40, PageRangeVerdict::OutOfBounds},
      {"abc", "10", 40, PageRangeVerdict::OutOfBounds},
      {"3", "-1", 40, PageRangeVerdict::OutOfBounds},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPageRange(PageRangeFromTexts(c.start, c.end), c.total), c.verdict)
        << c.start << "-" << c.end << " of " << c.total;
  }
}

TEST(PageRange, MessagesAndApplying) {
  EXPECT_EQ(PageRangeMessage(PageRangeVerdict::OutOfBounds), G("起始页或结束页输入有误！请修改！"));
  EXPECT_EQ(PageRangeMessage(PageRangeVerdict::ReversedOrTooWide), G("超始页大于结束页或间隔大于35页！请修改！"));
  EXPECT_EQ(PageRangeMessage(PageRangeVerdict::Accepted), "");
  EXPECT_EQ(PageRangeFirstMessage(), G("间隔超过35页！请修改！"));

  ListSource source;
  source.totalPages = 40;
  ApplyPageRange(source, {5, 40});
  EXPECT_EQ(source.totalPages, 40);
  // Pages done is the start less one, 5 - 1 = 4, so reading goes on with page 5.
  EXPECT_EQ(source.pagesDone, 4);
}

TEST(PageRange, AnswerGivenInAdvance) {
  EXPECT_FALSE(PageRangeFromArgument("12").has_value());
  const std::optional<PageRange> parsed = PageRangeFromArgument("3-38");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->start, 3);
  EXPECT_EQ(parsed->end, 38);

  struct Case {
    std::optional<PageRange> answer;
    bool read;
    std::string message;  // UTF-8
  };
  // An absent answer is refused with the first message, the one that announces the limit, and not
  // with a verdict's message.
  const Case cases[] = {
      {PageRange{3, 38}, true, ""},
      {PageRange{1, 37}, false, "超始页大于结束页或间隔大于35页！请修改！"},
      {PageRange{40, 40}, false, "起始页或结束页输入有误！请修改！"},
      {std::nullopt, false, "间隔超过35页！请修改！"},
  };
  for (const Case& c : cases) {
    std::string reported;
    const PageRangeQuestion question =
        FixedPageRangeAnswer(c.answer, [&](const std::string& message) { reported = message; });
    // The total is known only when the question is put, so the fixed answer is judged here and not
    // when the question is built.
    const std::optional<PageRange> given = question(40);
    EXPECT_EQ(given.has_value(), c.read) << c.message;
    EXPECT_EQ(text::GbkToUtf8(reported), c.message);
  }
}

}  // namespace
}  // namespace pelgrane::collect
