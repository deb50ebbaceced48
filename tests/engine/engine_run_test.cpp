/*
 * Drives whole download runs from StartGeneration to the written package and judges them from
 * outside, by log lines, reports, the rows left in the job list and the file on disk. Fake items
 * usually stand in for the pipeline; the two tests about pausing before a request keep the
 * standard pipeline and replace the fetchers instead. The fakes and the state their callbacks
 * capture are locals of a test, so a run has to be idle before they go out of scope. After
 * WaitUntilIdle the recorder's fields are read without its lock.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/completion_report_text.h"
#include "engine/default_package.h"
#include "engine_harness.h"
#include "fake_pipeline.h"
#include "package/csv_headers.h"
#include "package/csv_reader.h"
#include "package/package_file.h"
#include "platform/utf8_path.h"
#include "support/system_reason.h"
#include "text/charset.h"

namespace pelgrane::engine::testing {
namespace {

class EngineRunTest : public EngineHarness {
 protected:
  // Overwrites the pipeline and fetchers of the setup it is given, so a test that needs its own
  // builds the engine itself. The ASSERT leaves just this helper when a start is refused; the
  // calling test goes on.
  void Start(FakeItems& items, EngineSetup setup, const SavePathBox& box) {
    setup.pipeline = items.Pipeline();
    setup.fetchers = StopAwareFetchers();
    engine_ = std::make_unique<DownloadEngine>(std::move(setup));
    const StartOutcome outcome = engine_->StartGeneration(box);
    ASSERT_TRUE(outcome.started);
  }
  // Job numbers named by the lines matching `pattern` (first number worker, second job).
  std::multimap<int, int> JobsIn(const std::string& pattern) {
    std::multimap<int, int> jobs;
    for (const std::string& line : recorder_.Lines()) {
      std::vector<long> n;
      // The pattern needs at least two "#"; a third number is ignored. A start line for worker 3
      // and job 7 gives the numbers 3, 7, 7 and is stored as 7 -> 3. A multimap keeps repeats, so
      // a job handled twice shows up as a count of 2.
      if (MatchNumbers(line, pattern, n)) jobs.emplace(static_cast<int>(n[1]), static_cast<int>(n[0]));
    }
    return jobs;
  }
};

TEST_F(EngineRunTest, NormalRunAccountsForEveryJobAndRotatesCredentialsPerWorker) {
  AddRows(12);
  FakeItems items;
  items.failing = {"5"};
  items.stageDelay = std::chrono::microseconds(200);
  EngineSetup setup = BaseSetup();
  setup.credentials = {{"k1", "s1"}, {"k2", "s2"}, {"k3", "s3"}};
  const SavePathBox box = ChosenBox();
  Start(items, std::move(setup), box);
  engine_->WaitUntilIdle();

  const auto started = JobsIn("线程：#  开始下载 第：#/12 个宝贝:item#\r\n");
  const auto done = JobsIn(" 线程：# 第：#/12 个宝贝 下载完成！\r\n");
  const auto basic = JobsIn("线程：#  开始获取 第：#/12 个宝贝   基本信息！\r\n");
  const auto basicDone = JobsIn("线程：#  获取成功 第：#/12 个宝贝   基本信息！\r\n");
  // Job 5 is included: a failing item still logs its start, its basic information and its finish
  // exactly once.
  for (int job = 1; job <= 12; ++job) {
    ASSERT_EQ(started.count(job), 1u) << job;
    ASSERT_EQ(done.count(job), 1u) << job;
    ASSERT_EQ(basic.count(job), 1u) << job;
    ASSERT_EQ(basicDone.count(job), 1u) << job;
    EXPECT_EQ(started.find(job)->second, done.find(job)->second) << "same worker for job " << job;
  }
  // Together with the loop this rules out start lines for job numbers outside 1 to 12.
  EXPECT_EQ(started.size(), 12u);

  // Every worker walks the pairs 1, 2, 3, 1, … on its own.
  for (const auto& [thread, keys] : items.keysByThread) {
    // Position 3, a worker's fourth key, gives 3 % 3 + 1 = 1, so it is back at k1. A rotation
    // shared between workers would break this as soon as two of them interleave.
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], "k" + std::to_string(i % 3 + 1));
  }

  // The finishing line names that worker's own last job.
  int runDoneLines = 0;
  for (const std::string& line : recorder_.Lines()) {
    std::vector<long> m;
    // The totals are literal in the pattern, so the line must already show 11 and 1, the final
    // result, when it is logged. Just worker and job are left open, because which worker finishes
    // last varies.
    if (!MatchNumbers(line, "  线程：# 第：#/12 个宝贝 下载完成！成功： 11 失败：1 正在写文件...\r\n", m)) continue;
    ++runDoneLines;
    int lastOfWorker = 0;
    for (const auto& [job, worker] : started) {
      // Takes the highest job number the worker started as its last one, which relies on jobs
      // being handed out in ascending order.
      if (worker == m[0]) lastOfWorker = std::max(lastOfWorker, job);
    }
    EXPECT_EQ(m[1], lastOfWorker);
  }
  EXPECT_EQ(runDoneLines, 1);
  EXPECT_EQ(recorder_.Lines().front(), "  准备开始采集宝贝……\r\n");
  EXPECT_EQ(recorder_.Lines().back(), " 数据包存放位置" + box.packagePath + "\r\n");

  ASSERT_EQ(recorder_.reports.size(), 1u);
  EXPECT_EQ(recorder_.reports[0].totalJobs, 12);
  EXPECT_EQ(recorder_.reports[0].succeeded, 11);
  EXPECT_EQ(recorder_.reports[0].failed, 1);
  EXPECT_TRUE(recorder_.reports[0].written);
  EXPECT_EQ(recorder_.generating, (std::vector<bool>{true, false}));
  EXPECT_EQ(recorder_.hintShown, 1);
  EXPECT_EQ(recorder_.pastedCleared, 1);

  const std::string file = ReadFile(box.packagePath);
  // Composing the engine's rows again must give the same bytes, so nothing is lost or altered
  // between memory and disk.
  EXPECT_EQ(file, package::ComposePackageFile(engine_->PackageRows(), 5));
  EXPECT_EQ(file.rfind(std::string(package::header5), 0), 0u);
  for (int id = 1; id <= 12; ++id) {
    // The closing quote is part of the search, otherwise T1 would also be found in T10, T11 and
    // T12.
    const bool present = file.find("\"T" + std::to_string(id) + "\"") != std::string::npos;
    EXPECT_EQ(present, id != 5) << id;
  }
  // The succeeded rows have left the list; the failed one stays for another try.
  ASSERT_EQ(jobs_.RowCount(), 1u);
  EXPECT_EQ(jobs_.Cell(0, collect::JobColumn::Id), "5");
  EXPECT_TRUE(std::filesystem::is_directory(box.packageFolder + "pkg"));
}

// With 1001 rows, 3 of them without id, 998 usable jobs would fit the limit, yet the start is
// refused because the raw rows count. With 6 rows and 3 empty ids the run starts and has 3 jobs.
TEST_F(EngineRunTest, JobLimitIsCountedBeforeEmptyIdsAreRemoved) {
  const struct {
    int rows;
    int emptyIds;
    bool started;
  } cases[] = {{1000, 0, true}, {1001, 3, false}, {6, 3, true}};
  for (const auto& c : cases) {
    jobs_.DeleteAllRows();
    recorder_.lines.clear();
    AddRows(c.rows - c.emptyIds, 1);
    for (int i = 0; i < c.emptyIds; ++i) jobs_.AppendRow({"noid" + std::to_string(i), "", "", ""});
    FakeItems items;
    EngineSetup setup = BaseSetup();
    setup.pipeline = items.Pipeline();
    // Built here and not through Start, which asserts that the run started, while one of these
    // cases expects a refusal.
    engine_ = std::make_unique<DownloadEngine>(std::move(setup));
    const StartOutcome outcome = engine_->StartGeneration(ChosenBox());
    EXPECT_EQ(outcome.started, c.started) << c.rows;
    if (!c.started) {
      ASSERT_TRUE(outcome.notice.has_value());
      EXPECT_EQ(U(outcome.notice->title), "提示");
      EXPECT_EQ(U(outcome.notice->text), "每次采集数量不超过1000个，如超过，请按帮助拆分为几次分别采集！");
      // A refused start leaves the list untouched, rows without id included.
      EXPECT_EQ(jobs_.RowCount(), static_cast<std::size_t>(c.rows));
      EXPECT_TRUE(recorder_.Lines().empty());
      continue;
    }
    engine_->WaitUntilIdle();
    EXPECT_EQ(engine_->TotalJobs(), c.rows - c.emptyIds);
    EXPECT_EQ(engine_->Succeeded(), c.rows - c.emptyIds);
    EXPECT_EQ(jobs_.RowCount(), 0u);
  }
}

TEST_F(EngineRunTest, FewerJobsThanWorkersStillFinishOnce) {
  for (int rows : {0, 2}) {
    jobs_.DeleteAllRows();
    recorder_.reports.clear();
    recorder_.lines.clear();
    AddRows(rows);
    // A list with no rows at all does not start a run, so the case of 0 jobs needs a row that is
    // dropped for its missing id.
    if (rows == 0) jobs_.AppendRow({"only row, no id", "", "", ""});
    FakeItems items;
    const SavePathBox box = ChosenBox();
    Start(items, BaseSetup(), box);
    engine_->WaitUntilIdle();
    ASSERT_EQ(recorder_.ReportCount(), 1u) << rows;
    EXPECT_EQ(recorder_.reports[0].totalJobs, rows);
    EXPECT_EQ(recorder_.reports[0].succeeded, rows);
    // However many workers run out of jobs, a single one announces and writes the package.
    EXPECT_EQ(recorder_.CountLinesContaining("正在写文件..."), 1);
    if (rows == 0) {
      EXPECT_EQ(recorder_.CountLinesContaining(" 第：0/0 个宝贝 下载完成！成功： 0 失败：0 "), 1);
      // A run without jobs still writes a file, made of the header alone.
      EXPECT_EQ(ReadFile(box.packagePath), std::string(package::header5));
    }
  }
}

// Unlike a list over the limit, an empty one is refused without a notice, and no default folder is
// created on the desktop.
TEST_F(EngineRunTest, EmptyListDoesNothing) {
  FakeItems items;
  EngineSetup setup = BaseSetup();
  setup.pipeline = items.Pipeline();
  engine_ = std::make_unique<DownloadEngine>(std::move(setup));
  const StartOutcome outcome = engine_->StartGeneration(SavePathBox{});
  EXPECT_FALSE(outcome.started);
  EXPECT_FALSE(outcome.notice.has_value());
  EXPECT_FALSE(engine_->Running());
  EXPECT_TRUE(recorder_.Lines().empty());
  EXPECT_FALSE(std::filesystem::exists(root_ / "Desktop" / platform::PathFromUtf8(DefaultPackageFolderName())));
}

TEST_F(EngineRunTest, HintInTheBoxWritesTheDefaultPackageOnTheDesktop) {
  AddRows(3);
  FakeItems items;
  EngineSetup setup = BaseSetup();
  const auto now = std::chrono::system_clock::now();
  // A fixed clock makes the engine derive the same number as the test does below; with the real
  // one the second could change in between.
  setup.now = [now] { return now; };
  std::string shown;
  setup.frontEnd.showSavePath = [&shown](const std::string& path) { shown = path; };
  Start(items, std::move(setup), SavePathBox{});
  engine_->WaitUntilIdle();
  const std::string base = "csv" + std::to_string(PackageTimeNumber(now));
  const std::filesystem::path folder = root_ / "Desktop" / platform::PathFromUtf8(DefaultPackageFolderName());
  EXPECT_EQ(shown, platform::Utf8FromPath(folder / (base + ".csv")));
  EXPECT_EQ(engine_->PackagePath(), shown);
  EXPECT_TRUE(std::filesystem::is_regular_file(platform::PathFromUtf8(shown)));
  EXPECT_TRUE(std::filesystem::is_directory(folder / base));
}

TEST_F(EngineRunTest, PauseHoldsTheWorkersAndResumeCompletesTheRun) {
  AddRows(30);
  FakeItems items;
  items.stageDelay = std::chrono::microseconds(500);
  Start(items, BaseSetup(), ChosenBox());
  // Waits until the run is under way, so that the pause meets working threads. The predicate reads
  // lines directly because WaitFor already holds the mutex.
  ASSERT_TRUE(recorder_.WaitFor([this] { return recorder_.lines.size() > 3; }));
  // The returned caption names what the button does next: "继续" means the run is now paused, "暂停"
  // that it is running.
  EXPECT_EQ(U(engine_->TogglePause()), "继续");
  // A worker may finish the stage it is in; then nothing moves until resumed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::size_t whilePaused = recorder_.Lines().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(recorder_.Lines().size(), whilePaused);
  EXPECT_TRUE(engine_->Running());
  EXPECT_EQ(U(engine_->TogglePause()), "暂停");
  engine_->WaitUntilIdle();
  ASSERT_EQ(recorder_.ReportCount(), 1u);
  EXPECT_EQ(recorder_.reports[0].succeeded, 30);
  // The first caption comes from the start of the run, the other two from the toggles.
  EXPECT_EQ(recorder_.captions, (std::vector<std::string>{"暂停", "继续", "暂停"}));
}

// The pause reaches a worker between two requests of one stage: with the stock document in
// flight when "暂停" is pressed, the mobile detail request waits for "继续".
TEST_F(EngineRunTest, PausedWorkerSendsNoFurtherRequest) {
  // A single job keeps the requests in one fixed order, so sent can be compared element by
  // element.
  AddRows(1, 7);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> sent;  // addresses in request order
  bool stockInFlight = false;
  bool releaseStock = false;
  // Locks the mutex itself, so a fetcher calls it before taking the lock for its own wait.
  auto record = [&](const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex);
    sent.push_back(address);
    changed.notify_all();
  };
  EngineSetup setup = BaseSetup();  // the standard pipeline
  setup.credentials = {{"page88", "s"}, {"page88", "s"}};
  setup.endpoints.itemAddressPrefix = "http://item.test/get?id=";
  setup.endpoints.stockDocumentHost = "stock.test";
  setup.endpoints.mobileDetailHost = "mobile.test";
  setup.fetchers.pageGet = [&](const std::string& address, const std::string&) -> std::string {
    record(address);
    if (address.find("/json/sib.htm") == std::string::npos) {
      // The item page names the stock document's address; the pipeline takes its second request
      // from here.
      return G("<meta charset=\"gbk\"><title>宝贝-淘宝网</title> \"wholeSibUrl\":\"//stock.test/json/sib.htm?id=7\"");
    }
    std::unique_lock<std::mutex> lock(mutex);
    stockInFlight = true;
    changed.notify_all();
    // The wait gives up the mutex, which lets the test see stockInFlight and set releaseStock. The
    // limit keeps a failed test from hanging a worker.
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return releaseStock; });
    return "{\"stock\":        \"3\"}";
  };
  setup.fetchers.serviceGet = [&](const std::string& address) {
    record(address);
    return std::string("{}");
  };
  engine_ = std::make_unique<DownloadEngine>(std::move(setup));
  ASSERT_TRUE(engine_->StartGeneration(ChosenBox()).started);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The pause may be pressed only once the stock request is under way; earlier it could hold the
    // worker before that request and the expected list would be one short.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return stockInFlight; }));
  }
  EXPECT_EQ(U(engine_->TogglePause()), "继续");
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Released after the toggle, so the worker gets its answer when the pause is already in force.
    releaseStock = true;
    changed.notify_all();
  }
  // The stock document's answer arrives while paused; nothing more leaves the worker.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(sent, (std::vector<std::string>{"http://item.test/get?id=7", "https://stock.test/json/sib.htm?id=7"}));
  }
  EXPECT_TRUE(engine_->Running());
  EXPECT_EQ(U(engine_->TogglePause()), "暂停");
  engine_->WaitUntilIdle();
  ASSERT_GE(sent.size(), 3u);
  // The third address shows that the held request was delayed, not dropped: it goes out after the
  // resume and the item still succeeds.
  EXPECT_EQ(sent[2], "http://mobile.test/cache/wdetail/5.0/?id=7");
  EXPECT_EQ(engine_->Succeeded(), 1);
}

// "是" while a worker waits paused before a request: the request is never sent.
TEST_F(EngineRunTest, StopWhilePausedBeforeARequestSendsNothingMore) {
  AddRows(1, 7);
  std::atomic<int> requests{0};
  std::atomic<bool> paused{false};
  EngineSetup setup = BaseSetup();
  setup.credentials = {{"page88", "s"}, {"page88", "s"}};
  setup.endpoints.itemAddressPrefix = "http://item.test/get?id=";
  // The fetcher is created before the engine exists, so it captures this pointer by reference. It
  // is set after construction and before StartGeneration, thus before a request can use it.
  DownloadEngine* engine = nullptr;
  setup.fetchers.pageGet = [&](const std::string& address, const std::string&) -> std::string {
    ++requests;
    if (address.find("/json/sib.htm") == std::string::npos) {
      return G("<meta charset=\"gbk\"><title>宝贝-淘宝网</title> \"wholeSibUrl\":\"//stock.test/json/sib.htm?id=7\"");
    }
    // "暂停" lands while the stock document is in flight.
    engine->TogglePause();
    // Set after TogglePause has returned, so the loop below ends only with the pause in force.
    paused = true;
    return std::string();
  };
  setup.fetchers.serviceGet = [&](const std::string&) {
    ++requests;
    return std::string();
  };
  engine_ = std::make_unique<DownloadEngine>(std::move(setup));
  engine = engine_.get();
  ASSERT_TRUE(engine_->StartGeneration(ChosenBox()).started);
  // At most 2000 waits of 10 ms, about 20 seconds, before the test gives up.
  for (int i = 0; i < 2000 && !paused.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(paused.load());
  // Gives the worker time to take the stock answer and reach the next request, where the pause
  // holds it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Yes; }), StopOutcome::StoppedAndWritten);
  EXPECT_EQ(requests.load(), 2);  // the item document and the stock document, nothing after
  // The item cut off by the stop does not count as succeeded.
  EXPECT_EQ(engine_->Succeeded(), 0);
}

TEST_F(EngineRunTest, UnwritablePackageKeepsTheSucceededRowsListed) {
  AddRows(3);
  FakeItems items;
  // A plain file where the package folder should be makes creation fail even for a privileged
  // user, whom missing permissions would not stop.
  const std::filesystem::path blocker = root_ / "not-a-folder";
  { std::ofstream(blocker) << "x"; }
  const std::string folder = platform::Utf8FromPath(blocker) + "/";
  Start(items, BaseSetup(), SavePathBox{false, folder + "pkg.csv", folder, "pkg"});
  engine_->WaitUntilIdle();
  ASSERT_EQ(recorder_.ReportCount(), 1u);
  EXPECT_FALSE(recorder_.reports[0].written);
  EXPECT_EQ(recorder_.reports[0].succeeded, 3);
  // The reason is obtained from the system for the same path, so the test does not fix the wording
  // of an error message.
  EXPECT_EQ(recorder_.reports[0].writeFailure, pelgrane::testing::SystemReasonForCreating(blocker / "pkg.csv"));
  // The report says so in its title, not "复制完成！".
  EXPECT_EQ(text::GbkToUtf8(CompletionReportTextOf(recorder_.reports[0]).title), "数据包没有写成！");
  // The items succeeded but are in no package, so their rows must survive. They are left selected,
  // which the table of RunEndRemovesExactlyTheRowsThatSucceededInThisRun picks up again.
  EXPECT_EQ(jobs_.RowCount(), 3u);
  EXPECT_EQ(jobs_.SelectedRows().size(), 3u);
  EXPECT_EQ(recorder_.hintShown, 0);
  // The package's failure, and before the run the journal's, which cannot go there either.
  EXPECT_EQ(recorder_.CountLinesContaining(folder + "pkg.csv"), 2);
  // This line is also one of the two counted above, since the journal's path begins with the
  // package's.
  EXPECT_EQ(recorder_.CountLinesContaining("无法写入任务记录 " + folder + "pkg.csv.journal"), 1);
  EXPECT_EQ(recorder_.CountLinesContaining("文件写成功"), 0);
  EXPECT_EQ(recorder_.generating.back(), false);
}

// Price and quantity are unquoted page text: a tag opened in one and closed in the other is
// no description markup, and the clean-up must not take the commas between them along.
TEST_F(EngineRunTest, CleanUpKeepsToTheDescriptions) {
  AddRows(2);
  options_.Update([](app::LiveOptionValues& v) {
    v.linkHandling = app::LinkHandling::Remove;
    v.dropPromoTables = true;
  });
  FakeItems items;
  // Were the clean-up run over the whole row, "<a" in field 7 and ">" in field 9 would look like
  // one tag, and removing it would shift the later columns.
  items.pricesAndNums["1"] = {"<a", ">"};
  items.pricesAndNums["2"] = {"<table>", "</table>"};
  // The quotes are doubled as inside a quoted CSV field, so the clean-up has to recognise the link
  // in its escaped form.
  items.descriptions["1"] = "<a href=\"\"u\"\">x</a>";
  items.descriptions["2"] = "<table>p</table>y";
  const SavePathBox box = ChosenBox();
  Start(items, BaseSetup(), box);
  engine_->WaitUntilIdle();
  const package::CsvReadResult read = package::ReadCsvRecords(ReadFile(box.packagePath));
  ASSERT_FALSE(read.error.has_value());
  // Three header records and two items; the loop below therefore starts at record 3.
  ASSERT_EQ(read.records.size(), 5u);
  std::map<std::string, std::vector<std::string>> rows;  // by num_id
  for (std::size_t r = 3; r < 5; ++r) {
    const std::vector<std::string>& fields = read.records[r].fields;
    ASSERT_EQ(fields.size(), package::kColumnCount5);
    // Keyed by id because the two items may finish, and be written, in either order.
    rows[fields[36]] = fields;
  }
  EXPECT_EQ(rows["1"][7], "<a");
  EXPECT_EQ(rows["1"][9], ">");
  EXPECT_EQ(rows["1"][20], "x");
  EXPECT_EQ(rows["2"][7], "<table>");
  EXPECT_EQ(rows["2"][9], "</table>");
  EXPECT_EQ(rows["2"][20], "y");
}

// Removal has to go by what this run did with a row, not by its selection or title. In the second
// case ids 1 and 2 are both titled "same" and 1 fails: matching by title could remove the wrong
// one, but id 1 must remain.
TEST_F(EngineRunTest, RunEndRemovesExactlyTheRowsThatSucceededInThisRun) {
  const struct {
    const char* name;
    std::vector<std::string> titles;     // row i has id i + 1
    std::vector<std::size_t> selected;   // selected by the user before the run
    bool earlierUnwritableRun;           // a first run over the same rows could not write
    std::set<std::string> failing;       // ids failing in the (last) run
    std::vector<std::string> remaining;  // ids left after it
  } cases[] = {
      {"a selection made before the run", {"a", "b", "c", "d", "e"}, {0, 2, 4}, false, {"3", "5"}, {"3", "5"}},
      {"a failed item shares its title with a succeeded one", {"same", "same", "other"}, {}, false, {"1"}, {"1"}},
      {"same title, lower one failed", {"same", "x", "same"}, {}, false, {"3"}, {"3"}},
      {"rows left selected by a run that could not write", {"a", "b", "c"}, {}, true, {"1"}, {"1"}},
      {"no item succeeds", {"a", "a"}, {0, 1}, false, {"1", "2"}, {"1", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    jobs_.DeleteAllRows();
    recorder_.reports.clear();
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      const std::string id = std::to_string(i + 1);
      jobs_.AppendRow({c.titles[i], "1.00", "https://item.test/item.htm?id=" + id, id});
    }
    for (std::size_t row : c.selected) jobs_.SelectRow(row);
    FakeItems items;
    if (c.earlierUnwritableRun) {
      const std::filesystem::path blocker = root_ / "not-a-folder";
      { std::ofstream(blocker) << "x"; }
      const std::string folder = blocker.string() + "/";
      Start(items, BaseSetup(), SavePathBox{false, folder + "pkg.csv", folder, "pkg"});
      engine_->WaitUntilIdle();
      ASSERT_EQ(jobs_.RowCount(), c.titles.size());
      // Nothing failed in this first run, so it leaves the whole list selected. That is the state
      // the second run must not mistake for its own successes.
      ASSERT_EQ(jobs_.SelectedRows().size(), c.titles.size());
      // Changed while the engine is idle; the same engine and pipeline then run again, now with a
      // failing item.
      items.failing = c.failing;
      ASSERT_TRUE(engine_->StartGeneration(ChosenBox()).started);
    } else {
      items.failing = c.failing;
      Start(items, BaseSetup(), ChosenBox());
    }
    engine_->WaitUntilIdle();
    // Checked with ASSERT because back() on an empty vector is undefined. After an earlier run
    // there are two reports, and the last one belongs to the run being judged.
    ASSERT_FALSE(recorder_.reports.empty());
    EXPECT_TRUE(recorder_.reports.back().written);
    EXPECT_EQ(recorder_.reports.back().failed, static_cast<int>(c.failing.size()));
    std::vector<std::string> remaining;
    for (const collect::JobRow& row : jobs_.Rows()) remaining.push_back(row.id);
    EXPECT_EQ(remaining, c.remaining);
    engine_.reset();  // before the items its pipeline uses
  }
}

}  // namespace
}  // namespace pelgrane::engine::testing
