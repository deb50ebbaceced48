// The journal through a run's ends: gone once the package is written or the user chose "否",
// kept when the run was cut short or its package could not be written; and a run that goes on
// from it runs only the jobs not done.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/run_journal.h"
#include "engine_harness.h"
#include "fake_pipeline.h"

namespace pelgrane::engine::testing {
namespace {

class RunJournalEngineTest : public EngineHarness {
 protected:
  void Start(FakeItems& items, const SavePathBox& box, JournalAnswer answer = JournalAnswer::Discard) {
    EngineSetup setup = BaseSetup();
    setup.pipeline = items.Pipeline();
    setup.fetchers = StopAwareFetchers();
    setup.frontEnd.askJournal = [this, answer](const JournalFound& found) {
      found_.push_back(found);
      return answer;
    };
    engine_ = std::make_unique<DownloadEngine>(std::move(setup));
    ASSERT_TRUE(engine_->StartGeneration(box).started);
  }
  // Until the five items other than the held one are done and it is waiting.
  void WaitForHeldItem(FakeItems& items) {
    ASSERT_TRUE(recorder_.WaitFor([this] {
      return std::count_if(recorder_.lines.begin(), recorder_.lines.end(), [](const std::string& line) {
               return line.find("下载完成！\r\n") != std::string::npos;
             }) == 5;
    }));
    for (int wait = 0; wait < 20000 && items.holding.load() == 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(items.holding.load(), 1);
  }
  std::vector<JournalFound> found_;
};

TEST_F(RunJournalEngineTest, TheJournalStaysExactlyWhenTheRunCanStillGoOn) {
  enum class End { Finish, StopYes, StopNo, EngineGone, NotWritten };
  const struct {
    const char* name;
    End end;
    bool kept;
    std::size_t rows;  // in the kept journal
  } cases[] = {
      {"normal finish", End::Finish, false, 0},
      {"停止 → 是", End::StopYes, false, 0},
      {"停止 → 否", End::StopNo, false, 0},
      {"engine ended mid-run (window closed)", End::EngineGone, true, 5},
      {"package not written", End::NotWritten, true, 6},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    recorder_.lines.clear();
    for (std::size_t row = jobs_.RowCount(); row-- > 0;) jobs_.DeleteRow(row);
    AddRows(6);
    FakeItems items;
    const bool held = c.end != End::Finish && c.end != End::NotWritten;
    if (held) items.held = {"3"};
    SavePathBox box = ChosenBox();
    box.packagePath = box.packageFolder + "pkg" + std::to_string(++n) + ".csv";
    box.packageBaseName = "pkg" + std::to_string(n);
    if (c.end == End::NotWritten) std::filesystem::create_directories(box.packagePath);  // a folder in its way
    const std::filesystem::path journal = box.packagePath + ".journal";
    Start(items, box);
    if (c.end == End::Finish || c.end == End::NotWritten) {
      engine_->WaitUntilIdle();
    } else {
      WaitForHeldItem(items);
      EXPECT_TRUE(std::filesystem::exists(journal)) << "there while the run goes";
      if (c.end == End::StopYes) engine_->StopCommand([] { return StopAnswer::Yes; });
      if (c.end == End::StopNo) engine_->StopCommand([] { return StopAnswer::No; });
      if (c.end == End::EngineGone) engine_.reset();
    }
    EXPECT_EQ(std::filesystem::exists(journal), c.kept);
    if (c.kept) {
      const std::optional<JournalContents> contents = ReadJournal(journal);
      ASSERT_TRUE(contents);
      EXPECT_EQ(contents->rows.size(), c.rows);
      for (const JournalRow& row : contents->rows) {
        if (held) {
          EXPECT_NE(row.id, "3") << "the abandoned item is not done";
        }
      }
    }
  }
}

TEST_F(RunJournalEngineTest, GoingOnRunsOnlyTheJobsNotDone) {
  AddRows(6);
  const SavePathBox box = ChosenBox();
  {
    FakeItems items;
    items.held = {"3"};
    Start(items, box);
    WaitForHeldItem(items);
    engine_.reset();  // cut short: items 1, 2, 4, 5 and 6 are in the journal
  }
  EXPECT_TRUE(found_.empty()) << "no journal was there before";
  recorder_.lines.clear();

  FakeItems items;
  Start(items, box, JournalAnswer::Continue);
  engine_->WaitUntilIdle();
  ASSERT_EQ(found_.size(), 1u);
  EXPECT_TRUE(found_[0].matches);
  EXPECT_EQ(found_[0].finishedItems, 5);
  EXPECT_EQ(found_[0].journalPath, box.packagePath + ".journal");
  EXPECT_EQ(recorder_.CountLinesContaining("开始下载"), 1);
  EXPECT_EQ(recorder_.CountLinesContaining("开始下载 第：3/6 个宝贝"), 1);
  EXPECT_EQ(recorder_.CountLinesContaining("继续上次未完成的任务：已完成 5/6 个宝贝"), 1);
  const std::string file = ReadFile(box.packagePath);
  for (const char* id : {"1", "2", "3", "4", "5", "6"}) {
    const std::string title = std::string("\"T") + id + "\"";
    const std::size_t at = file.find(title);
    EXPECT_NE(at, std::string::npos) << id;
    EXPECT_EQ(file.find(title, at + 1), std::string::npos) << id << " once";
  }
  ASSERT_EQ(recorder_.ReportCount(), 1u);
  EXPECT_EQ(recorder_.reports.back().succeeded, 6);
  EXPECT_EQ(jobs_.RowCount(), 0u) << "the restored items' rows go with the others'";
  EXPECT_FALSE(std::filesystem::exists(box.packagePath + ".journal"));
}

// The journal's own troubles: another engine holding it keeps a second run from starting; one
// that cannot be written is told (log and notice) and the run goes on without it.
TEST_F(RunJournalEngineTest, AJournalHeldOrUnwritableIsTold) {
  AddRows(6);
  const SavePathBox box = ChosenBox();
  const std::string journal = box.packagePath + ".journal";
  FakeItems items;
  items.held = {"3"};
  Start(items, box);
  WaitForHeldItem(items);

  EngineSetup setup = BaseSetup();
  setup.pipeline = items.Pipeline();
  DownloadEngine second(std::move(setup));
  const StartOutcome refused = second.StartGeneration(box);
  EXPECT_FALSE(refused.started);
  ASSERT_TRUE(refused.notice);
  EXPECT_NE(U(refused.notice->text).find("另一个程序正在生成这个数据包"), std::string::npos) << U(refused.notice->text);
  EXPECT_NE(U(refused.notice->text).find(journal), std::string::npos);
  EXPECT_EQ(recorder_.CountLinesContaining("另一个程序正在生成这个数据包"), 1);
  engine_.reset();  // the first run cut short: its journal stays as it was
  const std::optional<JournalContents> kept = ReadJournal(journal);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->rows.size(), 5u);
  std::filesystem::remove(journal);

  // A folder where the journal would go: the run starts, says so, and writes its package.
  std::filesystem::create_directories(journal);
  recorder_.lines.clear();
  FakeItems more;
  EngineSetup third = BaseSetup();
  third.pipeline = more.Pipeline();
  third.fetchers = StopAwareFetchers();
  engine_ = std::make_unique<DownloadEngine>(std::move(third));
  const StartOutcome started = engine_->StartGeneration(box);
  EXPECT_TRUE(started.started);
  ASSERT_TRUE(started.notice);
  EXPECT_NE(U(started.notice->text).find("无法写入任务记录"), std::string::npos) << U(started.notice->text);
  engine_->WaitUntilIdle();
  EXPECT_EQ(recorder_.CountLinesContaining("无法写入任务记录"), 1);
  EXPECT_TRUE(std::filesystem::exists(box.packagePath));
  EXPECT_TRUE(std::filesystem::is_directory(journal)) << "left as it was";
}

}  // namespace
}  // namespace pelgrane::engine::testing
