// A listing whose result pages the marketplace turns away: the page is asked for again while
// the front end rides the block out, and a listing given up says so instead of ending short.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/clock.h"
#include "app/operation_log.h"
#include "collect/add_to_list.h"
#include "collect_test_support.h"
#include "support/paged_result_page.h"
#include "text/gbk_search.h"

namespace pelgrane::collect {
namespace {

using testing::G;

// The fake fetch returns this body and the fake blockOf recognises it by comparing the whole text,
// so a result page cannot be mistaken for a block.
constexpr const char* kTurnedAway = "<html>verify</html>";
// The listing's first request carries no page number; the numbered addresses are this one with
// pageNum added. The host appears a second time as the first part of the path.
const std::string kFirst = "https://shop.test/shop.test/search.htm?search=y";
std::string PageAddress(int page) { return kFirst + "&pageNum=" + std::to_string(page); }

std::string ResultPage(int page) { return pelgrane::testing::PagedResultPage(page); }

TEST(ListingBlock, TurnedAwayPagesAreReadAgainOrTheListingSaysItIsIncomplete) {
  struct Case {
    const char* label;
    std::map<std::string, int> turnedAway;  // address -> answers turned away before the page comes
    std::set<std::string> ids;              // the job list's ids afterwards
    std::vector<int> attempts;              // the waits asked for, in order
    std::string lastLine;                   // UTF-8, the log's last line without its timestamp
  };
  const std::string done = "  宝贝列表完成 【共提取了：  6  个宝贝】";
  const std::set<std::string> all = {"9101", "9102", "9201", "9202", "9301", "9302"};
  // Each turned-away answer leads to one wait. Two refusals of page 2 therefore give waits 1 and
  // 2, and the third request succeeds. A count of 99 outlasts the waits: attempts 1 to 3 go on,
  // attempt 4 is declined, and the rows of pages already read stay in the list.
  const Case cases[] = {
      {"page 2 turned away twice, then served", {{PageAddress(2), 2}}, all, {1, 2}, done},
      {"the first page turned away once", {{kFirst, 1}}, all, {1}, done},
      {"page 2 turned away for good",
       {{PageAddress(2), 99}},
       {"9101", "9102"},
       {1, 2, 3, 4},
       "  宝贝列表未读完：网站 shop.test 一直拦截访问，从第 2 页起没有读取，列表不完整！"},
      {"the first page turned away for good",
       {{kFirst, 99}},
       {},
       {1, 2, 3, 4},
       "  宝贝列表未读完：网站 shop.test 一直拦截访问，从第 1 页起没有读取，列表不完整！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    app::FakeClock clock;
    app::OperationLog log(clock);
    JobList jobs;
    // The fake fetch counts this copy down; the case itself is const.
    std::map<std::string, int> turnedAway = c.turnedAway;
    std::vector<std::string> requested;
    std::vector<int> attempts;
    CollectEnvironment environment;
    environment.log = &log;
    environment.jobList = &jobs;
    environment.taobaoItemHost = "item.test";
    environment.fetchPage = [&](const std::string& address) -> std::string {
      requested.push_back(address);
      // Looking up an address that the case does not name inserts a zero, so such an address is
      // served at once.
      if (turnedAway[address] > 0) {
        --turnedAway[address];
        return kTurnedAway;
      }
      if (address == kFirst) return ResultPage(1);
      for (int page = 1; page <= 3; ++page) {
        if (address == PageAddress(page)) return ResultPage(page);
      }
      return {};
    };
    // Returning nothing marks an ordinary page. Otherwise the second member of the block is the
    // text expected in the log, once for each refusal.
    environment.blockOf = [](const std::string& address, const std::string& bytes) -> std::optional<ListingBlock> {
      if (bytes != kTurnedAway) return std::nullopt;
      EXPECT_EQ(address.rfind(kFirst, 0), 0u);
      return ListingBlock{"shop.test", G("  blocked")};
    };
    // Records the attempt and answers without sleeping; false from the fourth attempt on makes the
    // listing give up.
    environment.waitOutBlock = [&](const std::string& host, int attempt) {
      EXPECT_EQ(host, "shop.test");
      attempts.push_back(attempt);
      return attempt <= 3;
    };
    AddressBox box;
    box.SetCollectMode(CollectMode::Shop);
    box.SetText("https://shop.test/index.htm");
    ListSource source;
    AddToList(box, source, environment, {});

    // A multiset keeps duplicates, so a page whose items were added twice because it was read
    // again would show up here; a plain set would hide it.
    std::multiset<std::string> ids;
    for (const JobRow& row : jobs.Rows()) ids.insert(row.id);
    EXPECT_EQ(ids, std::multiset<std::string>(c.ids.begin(), c.ids.end())) << "every item once";
    EXPECT_EQ(attempts, c.attempts);
    const std::string logged = text::GbkToUtf8(log.Text());
    EXPECT_TRUE(logged.ends_with(c.lastLine + "\r\n")) << logged;
    std::size_t blockLines = 0;
    // Counts the block lines by searching on from one byte behind the previous hit until nothing
    // is found.
    for (std::size_t at = logged.find("  blocked\r\n"); at != std::string::npos;
         at = logged.find("  blocked\r\n", at + 1)) {
      ++blockLines;
    }
    EXPECT_EQ(blockLines, c.attempts.size()) << "one log line per turned-away answer";
    // A page given up is never followed by a later one.
    if (c.ids.size() < all.size()) {
      // Giving up on the first request leaves no ids and kFirst as the last address; giving up on
      // page 2 must leave page 3 unrequested.
      EXPECT_EQ(requested.back(), c.ids.empty() ? kFirst : PageAddress(2));
    }
  }
}

}  // namespace
}  // namespace pelgrane::collect
