// A run killed outright goes on where it was: pelgrane-cli is killed (POSIX: SIGKILL; Windows:
// TerminateProcess) at several points of a run against the loopback world, then run again with
// --resume; the package must equal an uninterrupted run's, and nothing the killed run finished
// may be fetched again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <memory>
#include <set>
#include <thread>

#include "engine/run_journal.h"
#include "package/csv_headers.h"
#include "package/csv_reader.h"
#include "package/package_check.h"
#include "platform/utf8_path.h"
#include "support/child_process.h"
#include "support/cli_fixture.h"
#include "text/charset.h"
#include "world/test_world.h"

namespace pelgrane::cli {
namespace {

namespace fs = std::filesystem;
using pelgrane::testing::ChildProcess;
using pelgrane::testing::ReadFile;

constexpr int kFirstId = 401;
constexpr int kItems = 15;
constexpr int kHeldFrom = 11;  // items from this index on wait while a run is to be killed

class CliResumeTest : public pelgrane::testing::CliFixture {
 protected:
  void SetUp() override {
    world_ = std::make_unique<world::TestWorld>(std::string());
    const std::string stockHost = world_->HttpsHost();
    const std::string pictureHost = world_->HttpHost();
    world_->Route("GET", "/cfg/item", [this, stockHost, pictureHost](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.get_param_value("id");
      HoldIfLate(id);
      // Two main pictures each, when asked for.
      std::string pictures;
      for (const char* n : {"1", "2"}) {
        if (withPictures_) pictures += "<img data-src=\"//" + pictureHost + "/pic?id=" + id + "&n=" + n + "_50x50.jpg\">";
      }
      // Quotes and a line break inside the title: the journal must keep such rows whole.
      res.set_content(text::Utf8ToGbk("<meta charset=\"gbk\"><title>宝贝\"" + id + "\"&#10;新款-淘宝网</title> "
                                      "\"current_price\" value= \"" + id + ".00\" \"wholeSibUrl\":\"//" +
                                      stockHost + "/json/sib.htm?id=" + id + "\"" + pictures),
                      "text/html");
    });
    world_->Route("GET", "/pic", [this](const httplib::Request& req, httplib::Response& res) {
      // The second picture of the last items waits while a run is to be killed: their first
      // one is on disk by then, their rows are not.
      if (req.get_param_value("n") == "2" && std::stoi(req.get_param_value("id")) >= kFirstId + kHeldFrom) {
        ++heldPictures_;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (holdPictures_ && std::chrono::steady_clock::now() < limit) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      res.set_content(std::string("\xFF\xD8\xFF\xE0 picture ") + req.get_param_value("n"), "image/jpeg");
    });
    world_->Route("GET", "/json/sib.htm", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(text::Utf8ToGbk("{\"sendCity\":\"浙江杭州\",\"stock\":        \"" +
                                      req.get_param_value("id") + "\"}"),
                      "text/plain");
    });
    WriteDeployment(*world_, "/cfg/item");
    WriteCredentials("first88 secretOne\nsecond88 secretTwo\n");
    WriteList(root_ / "list.txt", kFirstId, kItems);
  }

  // While a killed run is under way the last items' pages are held back, so that a kill after
  // "late" rows always lands before the run's end, however fast or slow the machine is.
  void HoldIfLate(const std::string& id) {
    if (std::stoi(id) < kFirstId + kHeldFrom) return;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (holdLate_ && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  void WriteList(const fs::path& file, int firstId, int count) {
    std::string list;
    for (int id = firstId; id < firstId + count; ++id) {
      list += text::Utf8ToGbk("宝贝") + std::to_string(id) + "||" + std::to_string(id) + "||1.00||http://" +
              world_->HttpHost() + "/item.htm?id=" + std::to_string(id) + "\r\n";
    }
    std::ofstream(file, std::ios::binary) << list;
  }

  CliArguments RunArguments(const fs::path& out, bool resume) const {
    CliArguments arguments = Arguments();
    arguments.listFile = (root_ / "list.txt").string();
    arguments.out = out.string();
    arguments.resume = resume;
    return arguments;
  }

  // Starts the program on the list; its streams go to files.
  std::unique_ptr<ChildProcess> Spawn(const fs::path& out) {
    auto child = std::make_unique<ChildProcess>(
        PELGRANE_CLI_PROGRAM,
        std::vector<std::string>{"--home", home_.string(), "--list", (root_ / "list.txt").string(), "--out", out.string()},
        root_ / "child-err.txt", root_ / "child-out.txt");
    EXPECT_TRUE(child->started());
    return child;
  }

  // Ends the program outright once its journal holds `rows` finished items.
  // False when the run ended (or stalled) first.
  bool KillAfterRows(ChildProcess& child, const fs::path& journal, int rows) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < limit) {
      const std::string bytes = ReadFile(journal);
      const std::optional<engine::JournalContents> contents = engine::ParseJournal(bytes);
      reached = contents && static_cast<int>(contents->rows.size()) >= rows;
      if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    child.Terminate();
    // A forced end: a signal on POSIX (-1), the terminate code on Windows; an exit of its own
    // says the run ended before the kill.
    const int code = child.Wait();
    return reached && (code == -1 || code == ChildProcess::kTerminatedCode);
  }

  // The package's item rows, each as its fields joined; sorted.
  static std::vector<std::string> Rows(const fs::path& package) {
    const std::string file = ReadFile(package);
    EXPECT_EQ(file.rfind(package::header5, 0), 0u);
    const package::CsvReadResult read = package::ReadCsvRecords(file.substr(package::header5.size()));
    EXPECT_FALSE(read.error);
    std::vector<std::string> rows;
    for (const package::CsvReadRecord& record : read.records) {
      std::string row;
      for (const std::string& field : record.fields) row += field + '\x1F';
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // Requests for one item's own documents: its page and its stock document.
  std::set<std::string> ItemsRequested() const {
    std::set<std::string> ids;
    for (const world::RecordedRequest& request : world_->Requests()) {
      const std::size_t at = request.target.find("?id=");
      if (at != std::string::npos) ids.insert(request.target.substr(at + 4));
    }
    return ids;
  }

  std::atomic<bool> holdLate_{false};
  std::atomic<bool> withPictures_{false};
  std::atomic<bool> holdPictures_{false};
  std::atomic<int> heldPictures_{0};
  std::unique_ptr<world::TestWorld> world_;
};

TEST_F(CliResumeTest, KilledRunsResumeToThePackageOfAnUninterruptedRun) {
  ASSERT_EQ(RunSession(RunArguments(root_ / "whole.csv", false)), kExitDone);
  const std::vector<std::string> whole = Rows(root_ / "whole.csv");
  ASSERT_EQ(whole.size(), static_cast<std::size_t>(kItems));
  EXPECT_FALSE(fs::exists(root_ / "whole.csv.journal")) << "a finished run leaves no journal";

  // Slow enough answers that a kill lands in the middle of the run.
  world_->SetLatency(std::chrono::milliseconds(120));
  const struct {
    const char* name;
    int rowsBeforeKill;
    bool tornLine;  // a half-written record after the last whole one, as a kill mid-write leaves
  } cases[] = {
      {"killed before any item finished", 0, false},
      {"killed after a few items", 3, false},
      {"killed late", kHeldFrom, false},
      {"killed while writing a record", 5, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = root_ / ("killed" + std::to_string(++n) + ".csv");
    const fs::path journal = out.string() + ".journal";
    holdLate_ = true;
    const bool killed = KillAfterRows(*Spawn(out), journal, c.rowsBeforeKill);
    holdLate_ = false;
    ASSERT_TRUE(killed);
    const std::optional<engine::JournalContents> left = engine::ReadJournal(journal);
    ASSERT_TRUE(left);
    EXPECT_GE(left->rows.size(), static_cast<std::size_t>(c.rowsBeforeKill));
    EXPECT_FALSE(fs::exists(out)) << "killed before its end, nothing was written";
    if (c.tornLine) {
      const std::string record = engine::RowLine({14, std::to_string(kFirstId + 14), "torn row\r\n"});
      std::ofstream(journal, std::ios::binary | std::ios::app) << record.substr(0, record.size() / 2);
    }
    std::set<std::string> finished;
    for (const engine::JournalRow& row : left->rows) finished.insert(row.id);

    world_->ClearRequests();
    ASSERT_EQ(RunSession(RunArguments(out, true)), kExitDone) << Captured(err_);
    EXPECT_EQ(Rows(out), whole) << "every item exactly once, as an uninterrupted run has it";
    EXPECT_FALSE(fs::exists(journal)) << "the package is written: the journal goes";
    EXPECT_TRUE(package::CheckPackage(out.string()).Clean());

    const std::set<std::string> requested = ItemsRequested();
    for (const std::string& id : finished) EXPECT_EQ(requested.count(id), 0u) << id << " was fetched again";
    EXPECT_EQ(requested.size(), static_cast<std::size_t>(kItems) - finished.size());
  }
}

// The pictures a killed run wrote for its finished items are neither fetched again nor
// replaced, and the resumed package refers to files that are there, and to nothing else.
TEST_F(CliResumeTest, AResumedRunKeepsThePicturesOfTheFinishedItems) {
  withPictures_ = true;
  holdPictures_ = true;
  const fs::path out = root_ / "pictured.csv";
  const fs::path journal = out.string() + ".journal";
  const fs::path pictures = root_ / "pictured";
  const std::unique_ptr<ChildProcess> child = Spawn(out);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (heldPictures_ == 0 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(KillAfterRows(*child, journal, kHeldFrom));
  holdPictures_ = false;
  const std::optional<engine::JournalContents> left = engine::ReadJournal(journal);
  ASSERT_TRUE(left);
  ASSERT_EQ(left->rows.size(), static_cast<std::size_t>(kHeldFrom));

  // The finished items' picture files as the killed run left them.
  std::map<fs::path, std::pair<std::string, fs::file_time_type>> kept;
  std::set<std::string> finished;
  for (const engine::JournalRow& row : left->rows) {
    finished.insert(row.id);
    std::size_t names = 0;
    static const std::regex entry("([0-9a-f]{32}):1:[0-9]+:\\|;");
    for (auto it = std::sregex_iterator(row.row.begin(), row.row.end(), entry); it != std::sregex_iterator(); ++it, ++names) {
      const fs::path file = pictures / ((*it)[1].str() + ".tbi");
      ASSERT_TRUE(fs::exists(file)) << file;
      kept[file] = {ReadFile(file), fs::last_write_time(file)};
    }
    EXPECT_EQ(names, 2u) << row.id;
  }

  world_->ClearRequests();
  ASSERT_EQ(RunSession(RunArguments(out, true)), kExitDone) << Captured(err_);
  for (const auto& [file, before] : kept) {
    ASSERT_TRUE(fs::exists(file)) << file << " was deleted";
    EXPECT_EQ(ReadFile(file), before.first) << file;
    EXPECT_EQ(fs::last_write_time(file), before.second) << file << " was written again";
  }
  for (const world::RecordedRequest& request : world_->Requests()) {
    if (request.target.rfind("/pic?", 0) != 0) continue;
    const std::string id = request.target.substr(8, request.target.find('&') - 8);
    EXPECT_EQ(finished.count(id), 0u) << request.target << " was fetched again";
  }
  const package::PackageCheckReport check = package::CheckPackage(out.string());
  EXPECT_TRUE(check.Clean()) << package::CheckSummaryText(check);
  for (const auto& finding : check.findings) ADD_FAILURE() << finding.message;
  EXPECT_EQ(check.picturesFound, static_cast<std::size_t>(2 * kItems));
}

TEST_F(CliResumeTest, AJournalLeftBehindStopsARunThatDoesNotAskToResume) {
  const fs::path out = root_ / "pkg.csv";
  const fs::path journal = root_ / "pkg.csv.journal";
  const struct {
    const char* name;
    int firstId;   // of the job list the journal was written for
    bool resume;
    std::string said;
  } cases[] = {
      {"same list without --resume", kFirstId, false, "add --resume"},
      {"another list with --resume", kFirstId + 100, true, "is of another job list"},
      {"another list without --resume", kFirstId + 100, false, "is of another job list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ids;
    for (int id = c.firstId; id < c.firstId + kItems; ++id) ids.push_back(std::to_string(id));
    engine::RunJournal earlier;
    ASSERT_TRUE(earlier.Open(journal, ids, {{0, ids[0], "row\r\n"}}));
    earlier.Close();
    world_->ClearRequests();
    const std::string before = Captured(err_);

    EXPECT_EQ(RunSession(RunArguments(out, c.resume)), kExitUsage);
    const std::string said = Captured(err_).substr(before.size());
    EXPECT_NE(said.find(platform::Utf8FromPath(journal)), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_TRUE(world_->Requests().empty()) << "nothing ran";
    EXPECT_TRUE(fs::exists(journal)) << "the journal is left for the user";
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace pelgrane::cli
