// A shop listing read from the command line while the marketplace turns its result pages away:
// the session waits and reads the page again, and a listing that stays blocked ends with a
// message naming the host and a failure status, never with a silently short job list.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "cli/cli_run.h"
#include "support/cli_fixture.h"
#include "support/paged_result_page.h"
#include "text/charset.h"
#include "text/gbk_search.h"
#include "world/test_world.h"

namespace pelgrane::cli {
namespace {

using pelgrane::testing::ReadFile;

// Tiny waits: 50 ms doubling to 200 ms, three tries.
constexpr const char* kBlockingSection =
    "[blocking]\nloginAddresses=/member/login.jhtml\nretryWaitSeconds=0.05\nretryWaitMaxSeconds=0.2\nretryTries=3\n";

std::string ResultPage(int page) { return pelgrane::testing::PagedResultPage(page); }

class CliListingBlockTest : public pelgrane::testing::CliFixture {
 protected:
  void SetUp() override {
    world_ = std::make_unique<world::TestWorld>(std::string());
    shop_ = world_->HttpsHost();
    WriteDeployment(*world_, "/cfg/item", "", kBlockingSection);
    WriteCredentials();
  }

  // Serves the shop's three result pages; `onPage` sees each page number before it is answered.
  void ServeShop(std::function<void(int page)> onPage = {}) {
    world_->Route("GET", "/" + shop_ + "/search.htm",
                  [onPage](const httplib::Request& request, httplib::Response& response) {
                    const int page = request.has_param("pageNum") ? std::stoi(request.get_param_value("pageNum")) : 0;
                    if (onPage) onPage(page);
                    response.set_content(ResultPage(page == 0 ? 1 : page), "text/html");
                  });
  }

  int ExportListing() {
    CliArguments arguments = Arguments();
    arguments.mode = collect::CollectMode::Shop;
    arguments.addresses = {"https://" + shop_ + "/index.htm"};
    arguments.exportList = (root_ / "list.txt").string();
    return RunSession(arguments);
  }

  // The exported list's ids, one per line ("title||id||price||address").
  std::unique_ptr<world::TestWorld> world_;
  std::string shop_;
};

TEST_F(CliListingBlockTest, PageTurnedAwayForAWhileIsReadAgainAndEveryItemListedOnce) {
  // Page 1's answer sets the next two requests (page 2 and its first retry) to 429.
  bool armed = false;
  ServeShop([&](int page) {
    if (page == 1 && !armed) {
      armed = true;
      world_->AnswerTooManyRequests(2);
    }
  });
  ASSERT_EQ(ExportListing(), kExitDone) << Captured(err_);
  EXPECT_EQ(IdsInList(root_ / "list.txt"),
            (std::multiset<std::string>{"9101", "9102", "9201", "9202", "9301", "9302"}));
  EXPECT_EQ(world_->TurnedAway(), 2);
  const std::string err = Captured(err_);
  EXPECT_NE(err.find("blocked by " + shop_ + ": waiting 0.05 s before try 1 of 3"), std::string::npos) << err;
  EXPECT_NE(err.find("blocked by " + shop_ + ": waiting 0.1 s before try 2 of 3"), std::string::npos) << err;
  EXPECT_NE(Captured(out_).find("访问受限：网站 " + shop_ + " 拒绝访问（HTTP 429）"), std::string::npos)
      << Captured(out_);
}

TEST_F(CliListingBlockTest, ListingBlockedForGoodEndsWithAMessageAndNoList) {
  struct Case {
    const char* label;
    world::InterstitialKind kind;
    std::string logged;  // UTF-8, the log line of each turned-away page
  };
  const Case cases[] = {
      {"slide verification", world::InterstitialKind::SlideVerification, "要求滑块验证"},
      {"login page", world::InterstitialKind::LoginRedirect, "要求登录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();  // a world of its own
    const std::size_t errBefore = Captured(err_).size();
    const std::size_t outBefore = Captured(out_).size();
    ServeShop();
    // The analysis and page 1 come through, then every request meets the interstitial.
    world_->ServeInterstitial({c.kind, 2, "world_login", "ok"});
    EXPECT_EQ(ExportListing(), kExitNothingWritten);
    const std::string err = Captured(err_).substr(errBefore);
    const std::string out = Captured(out_).substr(outBefore);
    EXPECT_NE(err.find("the listing stayed blocked by " + shop_), std::string::npos) << err;
    EXPECT_NE(err.find("waiting 0.2 s before try 3 of 3"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(root_ / "list.txt")) << "no short job list goes on";
    EXPECT_EQ(world_->TurnedAway(), 4) << "the first answer and one per try";
    EXPECT_NE(out.find("访问受限：网站 " + shop_ + " " + c.logged), std::string::npos) << out;
    EXPECT_NE(out.find("从第 2 页起没有读取，列表不完整！"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace pelgrane::cli
