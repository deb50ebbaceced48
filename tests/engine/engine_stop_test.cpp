/*
 * Runs the download engine over fake items, stops it in different ways, and checks what each way
 * leaves in the package file, the job list, the log and the reports. Most tests first reach a
 * known state: five items complete and item 3 held inside the pipeline. The answer to the stop
 * question is a callback, so a test can also act while the question is open. Polling loops give up
 * after 20000 sleeps of one millisecond, so a missed event shows up as a failed check and not as
 * an endless test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "engine_harness.h"
#include "fake_pipeline.h"

namespace pelgrane::engine::testing {
namespace {

class EngineStopTest : public EngineHarness {
 protected:
  // adjust runs after the pipeline and fetchers are set and before the setup is moved into the
  // engine, so it can still wrap or replace any of them. The ASSERT at the end returns from this
  // helper only; a caller has to ask HasFatalFailure() before going on.
  void StartSixItems(FakeItems& items, const std::function<void(EngineSetup&)>& adjust = {}) {
    AddRows(6);
    EngineSetup setup = BaseSetup();
    setup.pipeline = items.Pipeline();
    setup.fetchers = StopAwareFetchers();
    if (adjust) adjust(setup);
    box_ = ChosenBox();
    engine_ = std::make_unique<DownloadEngine>(std::move(setup));
    ASSERT_TRUE(engine_->StartGeneration(box_).started);
  }

  // Six items; item 3 waits in stage 10 (like a slow request) until released or stopped.
  void StartWithHeldItem(FakeItems& items, const std::function<void(EngineSetup&)>& adjust = {}) {
    items.held = {"3"};
    StartSixItems(items, adjust);
    // Without this, a failed start would leave the wait below looking for lines of a run that
    // never began.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(recorder_.WaitFor([this] {
      int done = 0;
      // The comparison binds tighter than +=, so each line adds 0 or 1. Item 3 cannot complete
      // while held, so the count settles at 5 of 6.
      for (const std::string& line : recorder_.lines) done += line.find("下载完成！\r\n") != std::string::npos;
      return done == 5;
    }));
    // Five finished items do not prove that item 3 has already reached its waiting place, so that
    // is awaited separately.
    for (int wait = 0; wait < 20000 && items.holding.load() == 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(items.holding.load(), 1);
  }
  SavePathBox box_;
};

TEST_F(EngineStopTest, YesWritesWhatIsCompleteAndAbandonsTheItemInProgress) {
  FakeItems items;
  StartWithHeldItem(items);
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Yes; }), StopOutcome::StoppedAndWritten);
  EXPECT_FALSE(engine_->Running());
  EXPECT_EQ(items.holding.load(), 0);

  const std::string file = ReadFile(box_.packagePath);
  EXPECT_EQ(file.find("\"T3\""), std::string::npos);
  for (const char* id : {"1", "2", "4", "5", "6"}) {
    EXPECT_NE(file.find(std::string("\"T") + id + "\""), std::string::npos) << id;
  }
  // The abandoned item counts as failed, so 5 + 1 still makes up the six jobs.
  ASSERT_EQ(recorder_.ReportCount(), 1u);
  EXPECT_EQ(recorder_.reports[0].succeeded, 5);
  EXPECT_EQ(recorder_.reports[0].failed, 1);
  // Rows of written items leave the list; only the row of the abandoned item stays.
  ASSERT_EQ(jobs_.RowCount(), 1u);
  EXPECT_EQ(jobs_.Cell(0, collect::JobColumn::Id), "3");
  // This stop logs the success line but not the line announcing the write.
  EXPECT_EQ(recorder_.CountLinesContaining("正在写文件..."), 0);
  EXPECT_EQ(recorder_.CountLinesContaining(" 文件写成功！"), 1);
  EXPECT_EQ(recorder_.generating.back(), false);
  EXPECT_EQ(recorder_.pastedCleared, 0);
}

// The window's stop: it returns before the package is written, which happens on another
// thread; the run counts as going until then, so neither a second stop nor a new run can
// begin meanwhile.
TEST_F(EngineStopTest, BackgroundStopWritesOnItsOwnThread) {
  FakeItems items;
  // writer is a plain variable: it is set before writing becomes true and read only after writing
  // was seen true, and that order makes the read valid across threads.
  std::atomic<bool> writing{false}, release{false};
  std::thread::id writer;
  StartWithHeldItem(items, [&](EngineSetup& setup) {
    // The init capture copies the previous log function before the assignment replaces it, so
    // messages still reach the recorder.
    setup.log = [&, record = setup.log](const std::string& message) {
      if (U(message).find(" 文件写成功！") != std::string::npos) {
        writer = std::this_thread::get_id();
        writing = true;
        // Blocking inside the log call holds the writing thread between the written file and the
        // report, which is why the report count is still 0 below.
        for (int wait = 0; wait < 20000 && !release; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      record(message);
    };
  });
  ASSERT_FALSE(HasFatalFailure());
  // The outcome tells what was decided, not that the work is over: it already reads
  // StoppedAndWritten while the writer is still blocked.
  EXPECT_EQ(engine_->StopCommandInBackground([] { return StopAnswer::Yes; }), StopOutcome::StoppedAndWritten);
  for (int wait = 0; wait < 20000 && !writing; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(writing.load());
  EXPECT_NE(writer, std::this_thread::get_id());
  EXPECT_TRUE(engine_->Running());
  EXPECT_EQ(recorder_.ReportCount(), 0u);
  // Running() is still true here, so a further stop gets FinishedMeanwhile rather than NotRunning,
  // whatever its answer would be.
  EXPECT_EQ(engine_->StopCommandInBackground([] { return StopAnswer::Yes; }), StopOutcome::FinishedMeanwhile);
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::No; }), StopOutcome::FinishedMeanwhile);
  EXPECT_FALSE(engine_->StartGeneration(box_).started);
  release = true;
  engine_->WaitUntilIdle();
  ASSERT_EQ(recorder_.ReportCount(), 1u);
  EXPECT_EQ(recorder_.reports[0].succeeded, 5);
  EXPECT_EQ(recorder_.CountLinesContaining(" 文件写成功！"), 1);
  EXPECT_EQ(recorder_.generating.back(), false);
  ASSERT_EQ(jobs_.RowCount(), 1u);
}

// "否" in the background, and the engine destroyed at once: its end waits for the stop.
TEST_F(EngineStopTest, EngineEndWaitsForABackgroundStop) {
  FakeItems items;
  StartWithHeldItem(items);
  EXPECT_EQ(engine_->StopCommandInBackground([] { return StopAnswer::No; }), StopOutcome::Stopped);
  engine_.reset();
  // Once the destructor has returned, no worker may still sit in the held stage.
  EXPECT_EQ(items.holding.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(box_.packagePath));
  EXPECT_EQ(jobs_.RowCount(), 6u);
  EXPECT_EQ(recorder_.generating.back(), false);
}

TEST_F(EngineStopTest, NoWritesNothingAndLeavesEveryRow) {
  FakeItems items;
  StartWithHeldItem(items);
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::No; }), StopOutcome::Stopped);
  EXPECT_FALSE(engine_->Running());
  EXPECT_FALSE(std::filesystem::exists(box_.packagePath));
  EXPECT_EQ(jobs_.RowCount(), 6u);
  // The completed items keep their rows but are selected: rows 0, 1, 3, 4 and 5 belong to items 1,
  // 2, 4, 5 and 6, while row 2, item 3, is not.
  EXPECT_EQ(jobs_.SelectedRows(), (std::vector<std::size_t>{0, 1, 3, 4, 5}));
  EXPECT_EQ(recorder_.ReportCount(), 0u);
  EXPECT_EQ(recorder_.hintShown, 0);
  EXPECT_EQ(recorder_.generating.back(), false);
}

TEST_F(EngineStopTest, CancelLetsTheRunGoOnToItsNormalFinish) {
  FakeItems items;
  StartWithHeldItem(items);
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Cancel; }), StopOutcome::Continued);
  EXPECT_TRUE(engine_->Running());
  // Item 3 is still held after the cancelled stop; releasing it completes the sixth item, and the
  // normal finish then empties the list.
  items.release = true;
  engine_->WaitUntilIdle();
  ASSERT_EQ(recorder_.ReportCount(), 1u);
  EXPECT_EQ(recorder_.reports[0].succeeded, 6);
  EXPECT_EQ(jobs_.RowCount(), 0u);
}

TEST_F(EngineStopTest, StopWhilePausedEndsWithoutResuming) {
  FakeItems items;
  StartWithHeldItem(items);
  engine_->TogglePause();
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Yes; }), StopOutcome::StoppedAndWritten);
  // at() throws if no report came, where [0] on an empty vector would be undefined.
  EXPECT_EQ(recorder_.reports.at(0).succeeded, 5);
}

TEST_F(EngineStopTest, RunFinishingWhileTheQuestionIsOpenStandsAsAFinish) {
  FakeItems items;
  StartWithHeldItem(items);
  // The callback lets the held item go and waits for the final report before it answers, so the
  // Yes arrives after the run has already written its file. It must not cause a second write.
  const StopOutcome outcome = engine_->StopCommand([&] {
    items.release = true;
    EXPECT_TRUE(recorder_.WaitFor([this] { return !recorder_.reports.empty(); }));
    return StopAnswer::Yes;
  });
  EXPECT_EQ(outcome, StopOutcome::FinishedMeanwhile);
  engine_->WaitUntilIdle();
  EXPECT_EQ(recorder_.ReportCount(), 1u);
  EXPECT_EQ(recorder_.hintShown, 1);
  EXPECT_EQ(recorder_.CountLinesContaining(" 文件写成功！"), 1);
  EXPECT_EQ(recorder_.reports[0].succeeded, 6);
  // With the run over before the command is given, the outcome is NotRunning instead.
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Yes; }), StopOutcome::NotRunning);
}

// A worker may hold engineLock across a request (the category data). A stop must end that
// request at once, not wait for the lock the request holds until the request's own deadline.
TEST_F(EngineStopTest, StopEndsARequestMadeUnderTheEngineLock) {
  FakeItems items;
  // StartWithHeldItem() does not fit here: it waits for the other five items, which may need the
  // lock that item 3's worker is holding.
  items.heldUnderLock = {"3"};
  StartSixItems(items);
  ASSERT_FALSE(HasFatalFailure());
  for (int wait = 0; wait < 20000 && items.holding.load() == 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(items.holding.load(), 1);

  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Yes; }), StopOutcome::StoppedAndWritten);
  EXPECT_TRUE(items.lockHolderSawStop.load());
  EXPECT_FALSE(engine_->Running());
  EXPECT_EQ(ReadFile(box_.packagePath).find("\"T3\""), std::string::npos);
  ASSERT_EQ(recorder_.ReportCount(), 1u);
  // How many items got through before the lock was taken depends on timing, so only the sum is
  // fixed.
  EXPECT_EQ(recorder_.reports[0].succeeded + recorder_.reports[0].failed, 6);
}

// The clean-up on the two ends of a run: the finish looks for "TABLE" and "href" in any
// letter case, the stop only for "href" in small letters and never removes tables.
TEST_F(EngineStopTest, CleanUpDiffersBetweenFinishAndStop) {
  // The last two flags are the expected outcome. The first two cases share one description, so
  // only the way the run ends can explain their different results.
  const struct {
    const char* name;
    std::string description;
    bool stop;
    bool linkLines;
    bool tableLines;
  } cases[] = {
      {"finish, capital HREF", "<a HREF=\"\"http://x\"\">b</a><table>p</table>", false, true, true},
      {"stop, capital HREF", "<a HREF=\"\"http://x\"\">b</a><table>p</table>", true, false, false},
      {"stop, small href", "<a href=\"\"http://x\"\">b</a>", true, true, false},
      {"finish, nothing to clean", "<p>plain</p>", false, false, false},
  };
  for (const auto& c : cases) {
    // Old lines would spoil the wait for five completions: five left by a stop would satisfy it at
    // once, six left by a finish would never let it equal 5.
    jobs_.DeleteAllRows();
    recorder_.lines.clear();
    recorder_.reports.clear();
    options_.Update([](app::LiveOptionValues& v) {
      v.linkHandling = app::LinkHandling::Replace;
      v.replacementLink = "R";
      v.dropPromoTables = true;
    });
    FakeItems items;
    for (const char* id : {"1", "2", "4", "5", "6"}) items.descriptions[id] = c.description;
    StartWithHeldItem(items);
    if (c.stop) {
      EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Yes; }), StopOutcome::StoppedAndWritten);
    } else {
      items.release = true;
      engine_->WaitUntilIdle();
    }
    EXPECT_EQ(recorder_.CountLinesContaining("  根据设置，正在进行描述超链接处理……\r\n"), c.linkLines ? 1 : 0)
        << c.name;
    EXPECT_EQ(recorder_.CountLinesContaining("  描述超链接处理完毕\r\n"), c.linkLines ? 1 : 0) << c.name;
    EXPECT_EQ(recorder_.CountLinesContaining("  根据设置，正在进行去除促销表格处理……\r\n"), c.tableLines ? 1 : 0)
        << c.name;
    const std::string file = ReadFile(box_.packagePath);
    const bool hadLink = c.description.find("http://x") != std::string::npos;
    // The address must vanish exactly when the link lines were logged. For the stop with capital
    // HREF, hadLink is true and linkLines false, so the address has to remain.
    EXPECT_EQ(file.find("http://x") != std::string::npos, hadLink && !c.linkLines) << c.name;
    EXPECT_EQ(file.find("<table>") == std::string::npos,
              c.tableLines || c.description.find("<table>") == std::string::npos)
        << c.name;
    // The pipeline came from this round's items, so the engine ends before they do.
    engine_.reset();
  }
}

// Stops at random moments: never hangs, and every row that was completed reaches the file
// while its job-list row goes; every other row stays listed.
TEST_F(EngineStopTest, RandomStopsNeitherHangNorLoseACompletedRow) {
  // The fixed seed repeats the same delays and pauses, though thread timing still varies.
  std::mt19937 random(20261215);
  FakeItems items;
  items.stageDelay = std::chrono::microseconds(50);
  EngineSetup setup = BaseSetup();
  setup.pipeline = items.Pipeline();
  setup.fetchers = StopAwareFetchers();
  engine_ = std::make_unique<DownloadEngine>(std::move(setup));
  const SavePathBox box = ChosenBox();
  for (int run = 0; run < 100; ++run) {
    jobs_.DeleteAllRows();
    AddRows(10);
    {
      std::lock_guard<std::mutex> lock(recorder_.mutex);
      recorder_.reports.clear();
    }
    std::filesystem::remove(box.packagePath);
    ASSERT_TRUE(engine_->StartGeneration(box).started);
    // Between 0 and 7999 microseconds, so the stop can land anywhere from the first stages to
    // after the finish; hence the three accepted outcomes.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
    if (random() % 4 == 0) engine_->TogglePause();
    const StopOutcome outcome = engine_->StopCommand([] { return StopAnswer::Yes; });
    // FinishedMeanwhile can be returned while the run is still ending, so the results are read
    // only once the engine is idle.
    engine_->WaitUntilIdle();
    ASSERT_TRUE(outcome == StopOutcome::StoppedAndWritten || outcome == StopOutcome::FinishedMeanwhile ||
                outcome == StopOutcome::NotRunning)
        << run;
    ASSERT_EQ(recorder_.ReportCount(), 1u) << run;
    const int succeeded = recorder_.reports[0].succeeded;
    const std::string file = ReadFile(box.packagePath);
    std::set<std::string> inFile;
    for (int id = 1; id <= 10; ++id) {
      // The closing quote keeps T1 from matching T10.
      if (file.find("\"T" + std::to_string(id) + "\"") != std::string::npos) inFile.insert(std::to_string(id));
    }
    // File, report and list must agree: with 7 succeeded, 7 titles are in the file and 3 rows
    // remain.
    ASSERT_EQ(static_cast<int>(inFile.size()), succeeded) << run;
    ASSERT_EQ(jobs_.RowCount(), static_cast<std::size_t>(10 - succeeded)) << run;
    for (std::size_t row = 0; row < jobs_.RowCount(); ++row) {
      ASSERT_EQ(inFile.count(jobs_.Cell(row, collect::JobColumn::Id)), 0u) << run;
    }
  }
}

}  // namespace
}  // namespace pelgrane::engine::testing
