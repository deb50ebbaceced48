// Runs against a world that starts asking for a login or a verification, or answers 429 for a
// while: the run pauses instead of failing items, and once the block is lifted (the login's
// cookie in the shared store, or the host answering again) every item arrives. Pacing spaces
// the requests to one host as set.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/network_fetchers.h"
#include "engine_harness.h"
#include "net/cookie_store.h"
#include "net/network_setup.h"
#include "package/rfc4180_reader.h"
#include "world/test_world.h"

namespace pelgrane::engine::testing {
namespace {

using namespace std::chrono_literals;
constexpr int kItems = 6;
constexpr const char* kLoginCookie = "world_login";
constexpr const char* kLoginValue = "ok";

class BlockingWorld : public EngineHarness {
 protected:
  void SetUp() override {
    EngineHarness::SetUp();
    net::InitializeNetwork();
    net::ClearCookies();
    world_ = std::make_unique<world::TestWorld>(std::string());
    ASSERT_TRUE(net::SetExtraCaFile(world_->CaFile()));
    const std::string stockHost = world_->HttpsHost();
    // The item page and its stock document: two hosts (two ports) per item.
    world_->Route("GET", "/cfg/item", [stockHost](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.get_param_value("id");
      res.set_content(G("<meta charset=\"gbk\"><title>淘宝宝贝" + id + "-淘宝网</title> \"current_price\" value= \"" +
                        id + ".00\" \"wholeSibUrl\":\"//" + stockHost + "/json/sib.htm?id=" + id + "\""),
                      "text/html");
    });
    world_->Route("GET", "/json/sib.htm", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(G("{\"sendCity\":\"浙江杭州\",\"stock\":        \"" + req.get_param_value("id") + "\"}"),
                      "text/plain");
    });
    AddRows(kItems, 301);
  }
  void TearDown() override {
    engine_.reset();
    world_.reset();
    net::ClearCookies();
    net::SetExtraCaFile("");
    EngineHarness::TearDown();
  }

  // A short slow-down after a block keeps the runs short.
  EngineSetup WorldSetup(PacingSettings pacing = PacingSettings{0ms, 200ms, 10}) {
    EngineSetup setup = BaseSetup();
    setup.endpoints.taobaoItemHost = world_->HttpHost();
    setup.endpoints.stockDocumentHost = world_->HttpsHost();
    setup.endpoints.itemAddressPrefix = "http://" + world_->HttpHost() + "/cfg/item?id=";
    setup.credentials = {{"first88", "secretOne"}};
    setup.fetchers = NetworkFetchers(FetchDeadlines{5, 5, 5});
    setup.blockMarkers.loginAddresses = {world::kWorldLoginPath};
    setup.blockMarkers.pageMarkers = {"_____tmd_____/punish", "x5secdata"};
    setup.blockMarkers.statuses = {429, 403};
    setup.pacing = pacing;
    setup.frontEnd.blocked = [this](const std::string& host) {
      std::lock_guard<std::mutex> lock(recorder_.mutex);
      blockedHosts_.push_back(host);
      recorder_.changed.notify_all();
    };
    setup.frontEnd.progress = [this](int finished, int) {
      std::lock_guard<std::mutex> lock(recorder_.mutex);
      finished_ = finished;
    };
    return setup;
  }

  std::vector<std::string> BlockedHosts() {
    std::lock_guard<std::mutex> lock(recorder_.mutex);
    return blockedHosts_;
  }
  int Finished() {
    std::lock_guard<std::mutex> lock(recorder_.mutex);
    return finished_;
  }

  // The ids of the package's item rows.
  std::multiset<std::string> PackageIds(const SavePathBox& box) {
    std::multiset<std::string> ids;
    const auto records = package::testing::ReadCsv(ReadFile(box.packagePath));
    if (!records) return ids;
    for (std::size_t r = 3; r < records->size(); ++r) ids.insert((*records)[r][36]);
    return ids;
  }
  std::multiset<std::string> AllIds() const {
    std::multiset<std::string> ids;
    for (int id = 301; id < 301 + kItems; ++id) ids.insert(std::to_string(id));
    return ids;
  }

  // Arrival times of the requests to the plain host (the item pages), in order.
  std::vector<std::chrono::steady_clock::time_point> ItemPageArrivals() const {
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const auto& request : world_->Requests()) {
      if (!request.tls) times.push_back(request.arrived);
    }
    std::sort(times.begin(), times.end());
    return times;
  }

  std::unique_ptr<world::TestWorld> world_;
  std::vector<std::string> blockedHosts_;
  int finished_ = 0;
};

struct InterstitialCase {
  const char* name;
  world::InterstitialKind kind;
  const char* logged;  // what the log line says the host asked for
};

class InterstitialRun : public BlockingWorld, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialRun, PausesWithoutFailingAndFinishesEveryItemAfterTheLogin) {
  world_->ServeInterstitial({GetParam().kind, 4, kLoginCookie, kLoginValue});
  engine_ = std::make_unique<DownloadEngine>(WorldSetup());
  const SavePathBox box = ChosenBox();
  ASSERT_TRUE(engine_->StartGeneration(box).started);

  ASSERT_TRUE(recorder_.WaitFor([this] { return !blockedHosts_.empty(); }));
  EXPECT_TRUE(engine_->PausedByBlock());
  // Paused, not failing: once the requests already under way are answered nothing more is
  // asked, and the run does not end while the block lasts. On a loaded machine those answers
  // may take a while, so wait until the count settles (bounded) before watching it stand still.
  std::size_t asked = world_->Requests().size();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(200ms);
    const std::size_t now = world_->Requests().size();
    if (now == asked) break;
    asked = now;
  }
  const int finishedAtBlock = Finished();
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(engine_->Running());
  EXPECT_EQ(world_->Requests().size(), asked);
  EXPECT_EQ(Finished(), finishedAtBlock);
  EXPECT_LT(finishedAtBlock, kItems);
  {
    std::lock_guard<std::mutex> lock(recorder_.mutex);
    ASSERT_FALSE(recorder_.captions.empty());
    EXPECT_EQ(recorder_.captions.back(), "继续") << "the pause button offers to go on";
  }

  // The login as the login window makes it: its cookie lands in the shared store.
  const std::string host = "127.0.0.1";
  ASSERT_EQ(net::ImportCookies(host + "\tFALSE\t/\tFALSE\t0\t" + kLoginCookie + "\t" + kLoginValue + "\n"), 1);
  engine_->Resume();
  engine_->WaitUntilIdle();

  ASSERT_TRUE(recorder_.WaitFor([this] { return !recorder_.reports.empty(); }));
  const RunReport report = recorder_.reports.back();
  EXPECT_EQ(report.succeeded, kItems);
  EXPECT_EQ(report.failed, 0);
  EXPECT_EQ(PackageIds(box), AllIds()) << "every item exactly once";
  EXPECT_GT(world_->TurnedAway(), 0);

  // One log line per block, naming the host and what it asked for.
  const std::vector<std::string> hosts = BlockedHosts();
  ASSERT_EQ(hosts.size(), 1u) << "answers already on their way join the same block";
  EXPECT_EQ(recorder_.CountLinesContaining("访问受限"), 1);
  EXPECT_EQ(recorder_.CountLinesContaining("网站 " + hosts.front() + " " + GetParam().logged), 1);
  EXPECT_TRUE(hosts.front() == world_->HttpHost() || hosts.front() == world_->HttpsHost()) << hosts.front();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InterstitialRun,
    ::testing::Values(InterstitialCase{"LoginRedirect", world::InterstitialKind::LoginRedirect, "要求登录"},
                      InterstitialCase{"SlideVerification", world::InterstitialKind::SlideVerification,
                                       "要求滑块验证"}),
    [](const ::testing::TestParamInfo<InterstitialCase>& info) { return std::string(info.param.name); });

// 429 for a while, resumed at once each time (as the command line does after its wait): every
// item arrives, and after the block the host's requests are slowed down.
TEST_F(BlockingWorld, TooManyRequestsForAWhileThenEveryItem) {
  world_->AnswerTooManyRequests(3);
  engine_ = std::make_unique<DownloadEngine>(WorldSetup(PacingSettings{0ms, 300ms, 100}));
  const SavePathBox box = ChosenBox();
  ASSERT_TRUE(engine_->StartGeneration(box).started);
  std::chrono::steady_clock::time_point resumed{};
  while (engine_->Running()) {
    if (engine_->PausedByBlock()) {
      if (resumed == std::chrono::steady_clock::time_point{}) resumed = std::chrono::steady_clock::now();
      engine_->Resume();
    }
    std::this_thread::sleep_for(5ms);
  }
  engine_->WaitUntilIdle();
  ASSERT_TRUE(recorder_.WaitFor([this] { return !recorder_.reports.empty(); }));
  EXPECT_EQ(recorder_.reports.back().succeeded, kItems);
  EXPECT_EQ(recorder_.reports.back().failed, 0);
  EXPECT_EQ(PackageIds(box), AllIds());
  EXPECT_EQ(world_->TurnedAway(), 3);
  EXPECT_GE(BlockedHosts().size(), 1u);
  EXPECT_EQ(recorder_.CountLinesContaining("HTTP 429"), static_cast<int>(BlockedHosts().size()));

  // After the block the item host's requests are spaced by the slow-down (it does not decay
  // within this run: 100 clean answers per halving). A request that passed the gate just before
  // the block may still arrive after it on a loaded machine, so judge the retries of the
  // turned-away pages, which certainly went through the paced gate after the resume; the
  // world notes arrivals, not sending, so judge their whole span rather than each gap.
  ASSERT_NE(resumed, std::chrono::steady_clock::time_point{});
  std::vector<std::chrono::steady_clock::time_point> retries;
  std::set<std::string> asked;
  std::vector<world::RecordedRequest> pages;
  for (const auto& request : world_->Requests()) {
    if (!request.tls) pages.push_back(request);
  }
  std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.arrived < b.arrived; });
  for (const auto& page : pages) {
    if (!asked.insert(page.target).second) retries.push_back(page.arrived);
  }
  ASSERT_EQ(retries.size(), 3u) << "each turned-away page asked again once";
  const auto span = retries.back() - retries.front();
  EXPECT_GE(span, 2 * 200ms) << "the retries came within "
                             << std::chrono::duration_cast<std::chrono::milliseconds>(span).count() << " ms";
}

// A least interval per host: the five workers' item-page requests come one by one, spaced.
TEST_F(BlockingWorld, LeastIntervalSpacesRequestsToOneHost) {
  engine_ = std::make_unique<DownloadEngine>(WorldSetup(PacingSettings{150ms, 0ms, 10}));
  ASSERT_TRUE(engine_->StartGeneration(ChosenBox()).started);
  engine_->WaitUntilIdle();
  ASSERT_TRUE(recorder_.WaitFor([this] { return !recorder_.reports.empty(); }));
  EXPECT_EQ(recorder_.reports.back().succeeded, kItems);
  const auto arrivals = ItemPageArrivals();
  ASSERT_EQ(arrivals.size(), static_cast<std::size_t>(kItems));
  for (std::size_t i = 1; i < arrivals.size(); ++i) {
    EXPECT_GE(arrivals[i] - arrivals[i - 1], 100ms) << "request " << i;
  }
  EXPECT_TRUE(BlockedHosts().empty());
}

// A stop during a block ends the paused run at once and writes what was finished.
TEST_F(BlockingWorld, StopDuringABlockWritesWhatIsFinished) {
  world_->ServeInterstitial({world::InterstitialKind::LoginRedirect, 0, kLoginCookie, kLoginValue});
  engine_ = std::make_unique<DownloadEngine>(WorldSetup());
  const SavePathBox box = ChosenBox();
  ASSERT_TRUE(engine_->StartGeneration(box).started);
  ASSERT_TRUE(recorder_.WaitFor([this] { return !blockedHosts_.empty(); }));
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Yes; }), StopOutcome::StoppedAndWritten);
  EXPECT_FALSE(engine_->Running());
  EXPECT_EQ(PackageIds(box).size(), 0u);
  EXPECT_EQ(ReadFile(box.packagePath).empty(), false) << "the package (header only) is written";
  EXPECT_EQ(jobs_.RowCount(), static_cast<std::size_t>(kItems)) << "unfinished items stay in the list";
}

}  // namespace
}  // namespace pelgrane::engine::testing
