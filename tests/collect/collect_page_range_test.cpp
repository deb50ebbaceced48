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
  EXPECT_EQ(source.pagesDone, 4);
}

}  // namespace
}  // namespace pelgrane::collect
