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
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "engine/run_journal.h"
#include "package/csv_headers.h"
#include "package/csv_reader.h"
#include "package/package_check.h"
#include "platform/utf8_path.h"
#include "support/child_process.h"
#include "support/cli_fixture.h"
#include "support/journal_file.h"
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
    world_->Route("GET", "/cfg/item",
                  [this, stockHost, pictureHost](const httplib::Request& req, httplib::Response& res) {
                    const std::string id = req.get_param_value("id");
                    HoldIfLate(id);
                    // Two main pictures each, when asked for.
                    std::string pictures;
                    for (const char* n : {"1", "2"}) {
                      if (withPictures_)
                        pictures += "<img data-src=\"//" + pictureHost + "/pic?id=" + id + "&n=" + n + "_50x50.jpg\">";
                    }
                    // Quotes and a line break inside the title: the journal must keep such rows whole.
                    res.set_content(text::Utf8ToGbk("<meta charset=\"gbk\"><title>宝贝\"" + id +
                                                    "\"&#10;新款-淘宝网</title> "
                                                    "\"current_price\" value= \"" +
                                                    id + ".00\" \"wholeSibUrl\":\"//" + stockHost +
                                                    "/json/sib.htm?id=" + id + "\"" + pictures),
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
      res.set_content(
          text::Utf8ToGbk("{\"sendCity\":\"浙江杭州\",\"stock\":        \"" + req.get_param_value("id") + "\"}"),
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
    arguments.out = platform::Utf8FromPath(out);
    arguments.resume = resume;
    return arguments;
  }

  // Starts the program on the list; its streams go to files.
  std::unique_ptr<ChildProcess> Spawn(const fs::path& out, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments{
        "--home", home_.string(), "--list", (root_ / "list.txt").string(), "--out", platform::Utf8FromPath(out)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    auto child = std::make_unique<ChildProcess>(PELGRANE_CLI_PROGRAM, arguments, root_ / "child-err.txt",
                                                root_ / "child-out.txt");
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

  // Until the world has seen no new request for a while: what a killed program had in flight
  // is answered and recorded before a test starts counting afresh.
  void SettleWorld() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t seen = world_->Requests().size();
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < limit &&
           std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(500)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const std::size_t now = world_->Requests().size();
      if (now != seen) {
        seen = now;
        quietSince = std::chrono::steady_clock::now();
      }
    }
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
    bool tornLine;       // a half-written record after the last whole one, as a kill mid-write leaves
    const char* folder;  // below the test folder; not there before the run
  } cases[] = {
      {"killed before any item finished", 0, false, ""},
      {"killed after a few items", 3, false, ""},
      {"killed late", kHeldFrom, false, ""},
      {"killed while writing a record", 5, true, ""},
      {"into a folder not made yet", 3, false, "new/deeper"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = root_ / c.folder / ("killed" + std::to_string(++n) + ".csv");
    const fs::path journal = out.string() + ".journal";
    holdLate_ = true;
    const bool killed = KillAfterRows(*Spawn(out), journal, c.rowsBeforeKill);
    holdLate_ = false;
    ASSERT_TRUE(killed) << "no journal rows appeared before the kill";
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
    // Going on appends to the journal and never rewrites what the killed run left (a torn
    // record included): a kill at that moment must not cost its items.
    const std::string kept = ReadFile(journal);
    const auto watchUntil = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::atomic<bool> resumed{false};
    std::atomic<bool> rewritten{false};
    std::thread watch([&] {
      while (!resumed && std::chrono::steady_clock::now() < watchUntil) {
        const std::string now = ReadFile(journal);
        if (fs::exists(out)) break;  // written: the journal goes now
        if (now.compare(0, kept.size(), kept) != 0) rewritten = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const int status = RunSession(RunArguments(out, true));
    resumed = true;
    watch.join();
    ASSERT_EQ(status, kExitDone) << Captured(err_);
    EXPECT_FALSE(rewritten) << "the journal was rewritten while the run went on";
    EXPECT_EQ(Rows(out), whole) << "every item exactly once, as an uninterrupted run has it";
    EXPECT_FALSE(fs::exists(journal)) << "the package is written: the journal goes";
    EXPECT_TRUE(package::CheckPackage(out.string()).Clean());

    const std::set<std::string> requested = ItemsRequested();
    for (const std::string& id : finished) EXPECT_EQ(requested.count(id), 0u) << id << " was fetched again";
    EXPECT_EQ(requested.size(), static_cast<std::size_t>(kItems) - finished.size());
  }
}

// The pictures a killed run wrote for its finished items are neither fetched again nor
// replaced, and the resumed package refers to files that are there, and to nothing else. The
// killed run's pictures of unfinished items go; whatever else the folder held stays: here an
// earlier package's pictures and the user's own files, as when a package is saved as
// x/我的图片.csv next to a folder x/我的图片/ that was there already.
TEST_F(CliResumeTest, AResumedRunKeepsThePicturesOfTheFinishedItems) {
  withPictures_ = true;
  holdPictures_ = true;
  const fs::path out = root_ / platform::PathFromUtf8("x/我的图片.csv");
  const fs::path journal = platform::PathFromUtf8(platform::Utf8FromPath(out) + ".journal");
  const fs::path pictures = root_ / platform::PathFromUtf8("x/我的图片");
  fs::create_directories(pictures);
  std::vector<fs::path> foreign;
  for (const char* name :
       {"0123456789abcdef0123456789abcdef.tbi", "fedcba9876543210fedcba9876543210.tbi",
        "0123456789ABCDEF0123456789ABCDEF.tbi", "0123456789abcdef0123456789abcdeX.tbi",
        "0123456789abcdef0123456789abcde.tbi", "logo.tbi", "notes.txt", "0123456789abcdef0123456789abcdef.jpg"}) {
    foreign.push_back(pictures / name);
    std::ofstream(foreign.back(), std::ios::binary) << "the user's " << name;
  }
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
  std::set<std::string> listed;
  for (const engine::JournalRow& row : left->rows) {
    finished.insert(row.id);
    std::size_t names = 0;
    static const std::regex entry("([0-9a-f]{32}):1:[0-9]+:\\|;");
    for (auto it = std::sregex_iterator(row.row.begin(), row.row.end(), entry); it != std::sregex_iterator();
         ++it, ++names) {
      listed.insert((*it)[1].str());
      const fs::path file = pictures / ((*it)[1].str() + ".tbi");
      ASSERT_TRUE(fs::exists(file)) << file;
      kept[file] = {ReadFile(file), fs::last_write_time(file)};
    }
    EXPECT_EQ(names, 2u) << row.id;
  }
  // The unfinished items' first pictures, which the killed run wrote and no row lists.
  std::vector<fs::path> strays;
  for (const std::string& name : left->pictures) {
    if (listed.count(name) == 0) strays.push_back(pictures / (name + ".tbi"));
  }
  ASSERT_FALSE(strays.empty());
  for (const fs::path& file : strays) ASSERT_TRUE(fs::exists(file)) << file;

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
  for (const fs::path& file : strays) EXPECT_FALSE(fs::exists(file)) << file << " was left behind";
  for (const fs::path& file : foreign) EXPECT_TRUE(fs::exists(file)) << file << " was not the run's to delete";
  // The check would rightly name the user's files as referenced by no row; the run's own are judged.
  for (const fs::path& file : foreign) fs::remove(file);
  const package::PackageCheckReport check = package::CheckPackage(out);
  EXPECT_TRUE(check.Clean()) << package::CheckSummaryText(check);
  for (const auto& finding : check.findings) ADD_FAILURE() << finding.message;
  EXPECT_EQ(check.picturesFound, static_cast<std::size_t>(2 * kItems));
}

// A journal a run cannot go on with stops it before anything is fetched, says why, and stays
// for the user; the run that fits it goes on. Each journal is left by a killed run, except the
// other job list's.
TEST_F(CliResumeTest, AJournalLeftBehindStopsARunThatCannotGoOnWithIt) {
  world_->SetLatency(std::chrono::milliseconds(120));
  const struct {
    const char* name;
    std::vector<std::string> killedWith;  // the killed run's extra arguments
    bool otherList;                       // the journal is of another job list instead
    const char* movedTo;                  // the package's folder is moved here after the kill
    std::optional<int> format;            // the run's --format
    bool resume;
    std::string said;
    std::optional<int> fittingFormat;  // a run that fits the journal after all: its --format
  } cases[] = {
      {"same list without --resume", {}, false, nullptr, std::nullopt, false, "add --resume", std::nullopt},
      {"another list with --resume", {}, true, nullptr, std::nullopt, true, "is of another job list", std::nullopt},
      {"another list without --resume", {}, true, nullptr, std::nullopt, false, "is of another job list", std::nullopt},
      // Restored 4.x rows under a 5.x header would be a broken package.
      {"killed --format 4, resumed --format 5",
       {"--format", "4"},
       false,
       nullptr,
       5,
       true,
       "was written with other settings",
       4},
      {"killed --format 5, resumed --format 4",
       {"--format", "5"},
       false,
       nullptr,
       4,
       true,
       "was written with other settings",
       5},
      // Restored descriptions refer to their pictures by the old folder's path.
      {"package folder moved since",
       {},
       false,
       "moved",
       std::nullopt,
       true,
       "was written for the picture folder",
       std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = root_ / ("case" + std::to_string(++n));
    fs::path out = folder / "pkg.csv";
    fs::path journal = folder / "pkg.csv.journal";
    if (c.otherList) {
      std::vector<std::string> ids;
      for (int id = kFirstId + 100; id < kFirstId + 100 + kItems; ++id) ids.push_back(std::to_string(id));
      fs::create_directories(folder);
      pelgrane::testing::WriteJournalFile(journal, {ids, platform::Utf8FromPath(folder / "pkg"), "any"},
                                          {{0, ids[0], "row\r\n"}});
    } else {
      holdLate_ = true;
      const bool killed = KillAfterRows(*Spawn(out, c.killedWith), journal, 2);
      holdLate_ = false;
      ASSERT_TRUE(killed);
    }
    const fs::path placed = c.movedTo != nullptr ? root_ / (c.movedTo + std::to_string(n)) : folder;
    if (c.movedTo != nullptr) fs::rename(folder, placed);
    const std::string journalBytes = ReadFile(placed / "pkg.csv.journal");
    SettleWorld();  // the killed run's held requests finish on the world's side first
    world_->ClearRequests();
    const std::string before = Captured(err_);

    CliArguments arguments = RunArguments(placed / "pkg.csv", c.resume);
    arguments.formatVersion = c.format;
    EXPECT_EQ(RunSession(arguments), kExitUsage);
    const std::string said = Captured(err_).substr(before.size());
    EXPECT_NE(said.find(platform::Utf8FromPath(placed / "pkg.csv.journal")), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (c.movedTo != nullptr) {
      EXPECT_NE(said.find(platform::Utf8FromPath(folder / "pkg")), std::string::npos)
          << "names the old folder: " << said;
    }
    EXPECT_TRUE(world_->Requests().empty()) << "nothing ran";
    EXPECT_EQ(ReadFile(placed / "pkg.csv.journal"), journalBytes) << "the journal is left for the user as it was";
    EXPECT_FALSE(fs::exists(placed / "pkg.csv"));

    // What the message advises works: the same settings, or the folder moved back.
    if (c.fittingFormat || c.movedTo != nullptr) {
      if (c.movedTo != nullptr) fs::rename(placed, folder);
      arguments = RunArguments(out, true);
      arguments.formatVersion = c.fittingFormat;
      ASSERT_EQ(RunSession(arguments), kExitDone) << Captured(err_);
      const std::string written = ReadFile(out);
      EXPECT_EQ(written.rfind(c.fittingFormat == 4 ? package::header4 : package::header5, 0), 0u);
      const package::PackageCheckReport check = package::CheckPackage(out);
      EXPECT_TRUE(check.Clean()) << package::CheckSummaryText(check);
    }
  }
}

// A second program on the same package while the first still runs is refused, and the first
// runs on to a whole package: two runs never share one journal.
TEST_F(CliResumeTest, ASecondRunOnTheSamePackageIsRefusedWhileTheFirstGoes) {
  world_->SetLatency(std::chrono::milliseconds(50));
  const fs::path out = root_ / "shared.csv";
  const fs::path journal = root_ / "shared.csv.journal";
  holdLate_ = true;
  const std::unique_ptr<ChildProcess> first = Spawn(out);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::optional<engine::JournalContents> going;
  while (std::chrono::steady_clock::now() < limit) {
    going = engine::ParseJournal(ReadFile(journal));
    if (going && going->rows.size() >= 3) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(going && going->rows.size() >= 3);

  for (const bool resume : {true, false}) {
    SCOPED_TRACE(resume ? "with --resume" : "without --resume");
    const std::string before = Captured(err_);
    EXPECT_EQ(RunSession(RunArguments(out, resume)), kExitUsage);
    const std::string said = Captured(err_).substr(before.size());
    EXPECT_NE(said.find("另一个程序正在生成这个数据包"), std::string::npos) << said;
    EXPECT_NE(said.find(platform::Utf8FromPath(journal)), std::string::npos) << said;
    const std::optional<engine::JournalContents> still = engine::ParseJournal(ReadFile(journal));
    ASSERT_TRUE(still) << "the first run's journal is untouched";
    EXPECT_GE(still->rows.size(), going->rows.size());
  }

  holdLate_ = false;
  EXPECT_EQ(first->Wait(), kExitDone);
  EXPECT_EQ(Rows(out).size(), static_cast<std::size_t>(kItems));
  EXPECT_TRUE(package::CheckPackage(out).Clean());
  EXPECT_FALSE(fs::exists(journal));
}

}  // namespace
}  // namespace pelgrane::cli
