// Command-line runs against a world that blocks: the session waits with a growing wait and
// tries again, finishes every item once the block is over, and gives up after its tries by
// stopping the run as "停止" answered "是" does, writing the finished items.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "package/csv_headers.h"
#include "package/rfc4180_reader.h"
#include "support/cli_fixture.h"
#include "text/charset.h"
#include "world/test_world.h"

namespace pelgrane::cli {
namespace {

using pelgrane::testing::ReadFile;
using namespace std::chrono_literals;

// Tiny waits: 50 ms doubling to 200 ms, three tries; a slow-down of 100 ms after a block.
constexpr const char* kBlockingSection =
    "[blocking]\nloginAddresses=/member/login.jhtml\nretryWaitSeconds=0.05\nretryWaitMaxSeconds=0.2\nretryTries=3\n"
    "[pacing]\nslowdownStartSeconds=0.1\n";

class CliBlockTest : public pelgrane::testing::CliFixture {
 protected:
  void SetUp() override {
    world_ = std::make_unique<world::TestWorld>(std::string());
    world_->Route("GET", "/cfg/item", [](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.get_param_value("id");
      res.set_content(text::Utf8ToGbk("<meta charset=\"gbk\"><title>淘宝宝贝" + id +
                                      "-淘宝网</title> \"current_price\" value= \"" + id + ".00\""),
                      "text/html");
    });
    WriteDeployment(*world_, "/cfg/item", "", kBlockingSection);
    WriteCredentials("first88 secretOne\nsecond88 secretTwo\n");
    std::string list;
    for (int id = 301; id <= 306; ++id) {
      list += text::Utf8ToGbk("宝贝") + std::to_string(id) + "||" + std::to_string(id) + "||1.00||http://" +
              world_->HttpHost() + "/item.htm?id=" + std::to_string(id) + "\r\n";
    }
    std::ofstream(root_ / "list.txt", std::ios::binary) << list;
  }

  CliArguments Arguments() const {
    CliArguments arguments = CliFixture::Arguments();
    arguments.listFile = (root_ / "list.txt").string();
    arguments.out = (root_ / "package.csv").string();
    return arguments;
  }

  // The item ids of the package's rows (format 5: num_id is column 36).
  std::multiset<std::string> PackageIds() const {
    std::multiset<std::string> ids;
    const auto records = package::testing::ReadCsv(ReadFile(root_ / "package.csv"));
    if (!records) return ids;
    for (std::size_t r = 3; r < records->size(); ++r) ids.insert((*records)[r][36]);
    return ids;
  }

  // The waits the session announced on stderr, in seconds as printed.
  std::vector<std::string> Waits() const {
    std::vector<std::string> waits;
    const std::string err = Captured(err_);
    const std::regex wait("waiting ([0-9.]+) s before try ([0-9]+) of 3");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), wait); it != std::sregex_iterator(); ++it) {
      waits.push_back((*it)[1].str() + "#" + (*it)[2].str());
    }
    return waits;
  }

  std::unique_ptr<world::TestWorld> world_;
};

TEST_F(CliBlockTest, TooManyRequestsForAWhileThenEveryItem) {
  world_->AnswerTooManyRequests(2);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunSession(Arguments()), kExitDone) << Captured(err_);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  EXPECT_EQ(PackageIds(), (std::multiset<std::string>{"301", "302", "303", "304", "305", "306"}));
  EXPECT_EQ(world_->TurnedAway(), 2);
  const std::vector<std::string> waits = Waits();
  ASSERT_FALSE(waits.empty()) << Captured(err_);
  EXPECT_EQ(waits.front(), "0.05#1");
  EXPECT_NE(Captured(err_).find("failed 0"), std::string::npos) << Captured(err_);
}

TEST_F(CliBlockTest, GivesUpAfterItsTriesAndWritesTheFinishedItems) {
  // Two item pages come through, then every request meets the login page for good.
  world_->ServeInterstitial({world::InterstitialKind::LoginRedirect, 2, "world_login", "ok"});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(RunSession(Arguments()), kExitBlocked) << Captured(err_);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  const std::string err = Captured(err_);

  // 50, 100, 200 ms: the wait doubles up to its longest, three tries, then the stop. (An item
  // that got through before the block and finishes after a wait starts the count anew.)
  std::vector<std::string> waits = Waits();
  ASSERT_GE(waits.size(), 3u) << err;
  waits.erase(waits.begin(), waits.end() - 3);
  EXPECT_EQ(waits, (std::vector<std::string>{"0.05#1", "0.1#2", "0.2#3"})) << err;
  EXPECT_NE(err.find("3 times in a row: stopping the run and writing the finished items"), std::string::npos) << err;
  EXPECT_GE(world_->TurnedAway(), 4) << "the first block and one per try";

  // The package holds the finished items, each once; the log never says an item failed for it.
  const std::string package = ReadFile(root_ / "package.csv");
  ASSERT_EQ(package.rfind(package::header5, 0), 0u) << "the stop writes the package";
  const std::multiset<std::string> ids = PackageIds();
  EXPECT_LE(ids.size(), 2u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_NE(err.find("succeeded " + std::to_string(ids.size())), std::string::npos) << err;
  EXPECT_NE(Captured(out_).find("访问受限"), std::string::npos);

  // The items left undone failed for the block, not for a stop the user asked for.
  const std::size_t left = 6 - ids.size();
  EXPECT_NE(err.find("  淘宝要求验证或登录，宝贝没有下载: " + std::to_string(left) + "\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("任务被停止"), std::string::npos) << err;
  const std::string failedList = ReadFile(root_ / "package.csv.failed.txt");
  EXPECT_EQ(static_cast<std::size_t>(std::count(failedList.begin(), failedList.end(), '\n')), left) << failedList;
  std::size_t blockedLines = 0;
  for (std::size_t at = 0;
       (at = failedList.find("\t淘宝要求验证或登录，宝贝没有下载（网站 127.0.0.1:", at)) != std::string::npos; ++at) {
    ++blockedLines;
  }
  EXPECT_EQ(blockedLines, left) << failedList;
}

}  // namespace
}  // namespace pelgrane::cli
