// Why each item failed: the reason is taken where the item went wrong, with the host and the
// status of the answer at fault, and the run end lists every failed item beside the package.
#include <gtest/gtest.h>

#include <map>

#include "engine/failure_list.h"
#include "engine/network_fetchers.h"
#include "engine/run_journal.h"
#include "engine_harness.h"
#include "net/network_setup.h"
#include "world/test_world.h"

namespace pelgrane::engine::testing {
namespace {

class FailureListWorldTest : public EngineHarness {
 protected:
  void SetUp() override {
    EngineHarness::SetUp();
    net::InitializeNetwork();
    world_ = std::make_unique<world::TestWorld>(std::string());
    world_->Route("GET", "/cfg/item", [](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.get_param_value("id");
      if (id == "205") {
        res.status = 500;  // an error answer without a body
        return;
      }
      if (id == "207") {  // moved to a page that is gone: the last answer is the item's
        res.status = 302;
        res.set_header("Location", "/cfg/gone");
        return;
      }
      const std::string title = id == "203" ? "" : "<title>宝贝" + id + "-淘宝网</title>";
      res.set_content(G("<meta charset=\"gbk\">" + title), "text/html");
    });
    world_->Misbehave("/cfg/item?id=202", world::Misbehaviour::Html404);
    world_->Misbehave("/cfg/item?id=204", world::Misbehaviour::NoAnswer);
    world_->Misbehave("/cfg/item?id=208", world::Misbehaviour::Html404);
    world_->Misbehave("/cfg/item?id=209", world::Misbehaviour::Html404);
    world_->Misbehave("/cfg/item?id=210", world::Misbehaviour::Html404);
    world_->Route("GET", "/cfg/gone", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html><body>404 Not Found</body></html>", "text/html");
    });
  }
  void TearDown() override {
    engine_.reset();
    world_.reset();
    EngineHarness::TearDown();
  }

  EngineSetup WorldSetup() {
    EngineSetup setup = BaseSetup();
    setup.credentials = {{"page88", "secret"}};
    setup.endpoints.itemAddressPrefix = "http://" + world_->HttpHost() + "/cfg/item?id=";
    setup.endpoints.taobaoItemHost = world_->HttpHost();
    setup.endpoints.stockDocumentHost = world_->HttpHost();
    setup.endpoints.mobileDetailHost = world_->HttpHost();
    FetchDeadlines deadlines;
    deadlines.pageSeconds = 1;
    deadlines.serviceSeconds = 2;
    setup.fetchers = NetworkFetchers(deadlines);
    return setup;
  }

  std::unique_ptr<world::TestWorld> world_;
};

// 207 redirects to a page that is gone; 208-210 have line ends and a tab in their titles.
TEST_F(FailureListWorldTest, EachFailedItemIsListedWithWhereItWentWrong) {
  std::map<std::string, std::string> titles;  // UTF-8, as the list has them
  for (int id = 201; id <= 207; ++id) titles[std::to_string(id)] = "列表标题" + std::to_string(id);
  titles["208"] = "回车\r标题";
  titles["209"] = "制表\t标题";
  titles["210"] = "换行\n标题\r\n";
  for (const auto& [id, title] : titles) jobs_.AppendRow({G(title), "", "", id});
  engine_ = std::make_unique<DownloadEngine>(WorldSetup());
  const SavePathBox box = ChosenBox();
  ASSERT_TRUE(engine_->StartGeneration(box).started);
  engine_->WaitUntilIdle();

  ASSERT_EQ(recorder_.ReportCount(), 1u);
  const RunReport& report = recorder_.reports[0];
  EXPECT_EQ(report.succeeded, 2);
  ASSERT_EQ(report.failed, 8);
  ASSERT_EQ(report.failedItems.size(), 8u);
  const std::string host = world_->HttpHost();
  const std::string removed = "宝贝已下架或不存在（" + host + " 回答 HTTP 404）";
  const std::map<std::string, std::string> expected = {
      {"202", removed},
      {"203", "宝贝页面里没有标题（可能已下架或要求登录）（" + host + " 回答 HTTP 200）"},
      {"204", "宝贝页面等了太久没有打开（超时）（" + host + " 没有回答）"},
      {"205", "没有取到宝贝页面（" + host + " 回答 HTTP 500）"},
      {"207", removed},
      {"208", removed},
      {"209", removed},
      {"210", removed},
  };
  std::map<std::string, std::string> reasons;
  for (const FailedItem& item : report.failedItems) {
    reasons[item.id] = FailureReasonText(item.failure);
    EXPECT_EQ(item.title, titles[item.id]);
  }
  EXPECT_EQ(reasons, expected);

  // The file beside the package: a byte-order mark, then a line a failed item, CR LF ended; a
  // title's own line ends and tabs are blanks there.
  EXPECT_EQ(report.failedListPath, box.packagePath + ".failed.txt");
  const std::string file = ReadFile(report.failedListPath);
  ASSERT_EQ(file.rfind("\xEF\xBB\xBF", 0), 0u);
  const std::map<std::string, std::string> listed = {
      {"208", "回车 标题"}, {"209", "制表 标题"}, {"210", "换行 标题  "}};
  std::string lines;
  for (const auto& [id, reason] : expected) {
    lines += id + "\t" + (listed.contains(id) ? listed.at(id) : titles[id]) + "\t" + reason + "\r\n";
  }
  std::string sortedFile;
  {
    std::vector<std::string> fileLines;
    for (std::size_t at = 3; at < file.size();) {
      const std::size_t end = file.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      fileLines.push_back(file.substr(at, end + 2 - at));
      at = end + 2;
    }
    std::sort(fileLines.begin(), fileLines.end());
    for (const std::string& line : fileLines) sortedFile += line;
  }
  EXPECT_EQ(sortedFile, lines);

  int counted = 0;
  for (const auto& [reason, count] : FailureCounts(report.failedItems)) counted += count;
  EXPECT_EQ(counted, report.failed);

  // A later run at the same path without failures leaves no stale list behind.
  world_->Misbehave("/cfg/item?id=202", world::Misbehaviour::None);
  jobs_.ClearSelection();
  for (std::size_t row = jobs_.RowCount(); row-- > 0;) jobs_.DeleteRow(row);
  jobs_.AppendRow({"again", "", "", "201"});
  ASSERT_TRUE(engine_->StartGeneration(box).started);
  engine_->WaitUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(box.packagePath + ".failed.txt"));
}

// "停止" → "是": the items not done are listed as stopped, and the counts still add up.
TEST_F(FailureListWorldTest, ItemsAStopCutShortAreListedAsStopped) {
  world_->SetLatency(std::chrono::milliseconds(300));
  for (int id = 201; id <= 203; ++id) jobs_.AppendRow({"row" + std::to_string(id), "", "", std::to_string(id)});
  engine_ = std::make_unique<DownloadEngine>(WorldSetup());
  const SavePathBox box = ChosenBox();
  ASSERT_TRUE(engine_->StartGeneration(box).started);
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Yes; }), StopOutcome::StoppedAndWritten);

  ASSERT_EQ(recorder_.ReportCount(), 1u);
  const RunReport& report = recorder_.reports[0];
  ASSERT_EQ(report.failed, 3);
  const auto counts = FailureCounts(report.failedItems);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].first, item::FailureReason::Stopped);
  EXPECT_EQ(counts[0].second, 3);
  EXPECT_NE(ReadFile(box.packagePath + ".failed.txt").find("201\trow201\t任务被停止，宝贝没有下载完\r\n"),
            std::string::npos);
}

// A package that cannot be written fails no item: what downloaded stays in the job list and the
// journal for the next run, the summary says the file is missing, and the listed reasons are
// those of the items that really failed, adding up to the failures.
TEST_F(FailureListWorldTest, AnUnwrittenPackageListsOnlyTheItemsThatFailed) {
  world_->Misbehave("/cfg/item?id=202", world::Misbehaviour::Html404);
  for (int id = 201; id <= 203; ++id) jobs_.AppendRow({"row" + std::to_string(id), "", "", std::to_string(id)});
  engine_ = std::make_unique<DownloadEngine>(WorldSetup());
  const SavePathBox box = ChosenBox();
  std::filesystem::create_directories(box.packagePath);  // a folder where the file should go
  ASSERT_TRUE(engine_->StartGeneration(box).started);
  engine_->WaitUntilIdle();

  ASSERT_EQ(recorder_.ReportCount(), 1u);
  const RunReport& report = recorder_.reports[0];
  EXPECT_FALSE(report.written);
  EXPECT_EQ(report.succeeded, 1);
  ASSERT_EQ(report.failed, 2);
  int counted = 0;
  for (const auto& [reason, count] : FailureCounts(report.failedItems)) {
    EXPECT_TRUE(reason == item::FailureReason::ItemNotFound || reason == item::FailureReason::NoTitle)
        << static_cast<int>(reason);
    counted += count;
  }
  EXPECT_EQ(counted, report.failed);
  EXPECT_NE(ReadFile(box.packagePath + ".failed.txt").find("202\trow202\t宝贝已下架或不存在"), std::string::npos);
  EXPECT_EQ(ReadFile(box.packagePath + ".failed.txt").find("201\t"), std::string::npos);
  const std::optional<JournalContents> journal = ReadJournal(box.packagePath + ".journal");
  ASSERT_TRUE(journal) << "the downloaded item waits in the journal";
  ASSERT_EQ(journal->rows.size(), 1u);
  EXPECT_EQ(journal->rows[0].id, "201");
}

}  // namespace
}  // namespace pelgrane::engine::testing
