#pragma once
// The job pool: "生成数据包" starts five workers over the job list; each takes the next job
// number under engineLock and runs the item pipeline; the last worker to leave its loop
// finishes the run (clean-up, package file, report). Pause and stop are cooperative: workers
// pass a pause gate and a stop check before each job, between stages and before every request
// (the stages' fetchers are gated, see request_gate.h), never while holding engineLock, and a
// stop also ends their requests in flight. No worker ever waits for the
// window thread, so the window thread may wait for the workers.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/live_options.h"
#include "app/notice.h"
#include "collect/job_list.h"
#include "app/credentials.h"
#include "item/endpoints.h"
#include "item/item_context.h"
#include "item/item_fetchers.h"
#include "engine/block_detection.h"
#include "engine/failure_list.h"
#include "engine/host_pacing.h"
#include "engine/item_pipeline.h"
#include "engine/run_journal.h"

namespace pelgrane::engine {

inline constexpr int kWorkerCount = 5;
inline constexpr std::size_t kMaxJobs = 1000;

// The totals the completion report shows.
struct RunReport {
  int totalJobs = 0;
  int succeeded = 0;
  int failed = 0;
  std::string packageFolder;  // UTF-8; "打开生成数据包的文件夹" opens it
  bool written = false;       // the package file was written
  std::string packagePath;    // UTF-8; the file written (or meant to be), for "检查数据包"
  std::string writeFailure;   // not written: why (system text)
  std::string writeWarning;   // written, but its folder could not be flushed (system text)
  std::vector<FailedItem> failedItems;  // one per failed item, as many as `failed`
  std::string failedListPath;           // UTF-8; the list written beside the package, or empty
};

// An unfinished journal found beside the package a run is about to write.
struct JournalFound {
  std::string journalPath;  // UTF-8
  bool matches = false;     // it can be gone on with: its job list and key are this run's
  JournalDifference difference = JournalDifference::Damaged;  // why not, when it does not match
  std::string recordedPictureFolder;  // UTF-8; the picture folder it was written for, if readable
  int finishedItems = 0;              // items it holds as done
};

enum class JournalAnswer {
  Continue,  // restore its items and run only the others (only when it matches)
  Discard,   // delete it and run every job afresh
  Refuse,    // start nothing
};

// What the front end lets the engine do to the window. Every hook may be called from a worker
// thread and must not wait for the window thread (queue the work there instead).
struct EngineFrontEnd {
  std::function<void(bool generating)> setGenerating;
  std::function<void(const RunReport& report)> openReport;
  std::function<void(const std::string& packagePath)> showSavePath;  // default path into the box
  std::function<void()> showSavePathHint;                           // box back to its hint
  std::function<void()> clearPastedAddresses;
  std::function<void(const std::string& caption)> setPauseCaption;  // "暂停" / "继续" (GBK)
  // Once as the run starts (0, before any worker exists) and after each item that ran to its
  // end, failed ones included: how many have, of the jobs this run has (the rows left once
  // those without an id were removed).
  std::function<void(int finishedItems, int totalJobs)> progress;
  // On the thread that starts the run, before any worker: what to do with an unfinished
  // journal of an earlier run. Unset: it is discarded.
  std::function<JournalAnswer(const JournalFound& found)> askJournal;
  // A host blocked a request (a login or verification demand, or a blocking status): every
  // worker is paused and the blocked request waits to be sent again. Once per block, until the
  // run is resumed; `host` as in the log line.
  std::function<void(const std::string& host)> blocked;
};

struct EngineSetup {
  collect::JobList* jobList = nullptr;
  LogLine log;                                // puts the log timestamp in front of each message
  const app::LiveOptions* options = nullptr;  // clean-up options and the package format
  EngineEndpoints endpoints;
  std::vector<app::CredentialPair> credentials;
  ItemFetchers fetchers;
  ItemPipeline pipeline = ItemPipeline::Standard();
  std::function<std::filesystem::path()> desktopFolder;         // default: DesktopFolder()
  std::function<std::chrono::system_clock::time_point()> now;   // default: the system clock
  EngineFrontEnd frontEnd;
  std::filesystem::path categoryCacheFolder;  // options/ of the program folder; empty: no cache files
  BlockMarkers blockMarkers;  // empty: no answer counts as a block
  PacingSettings pacing;      // default: no least interval, a slow-down after a block
};

// What the save-path box shows when "生成数据包" is pressed.
struct SavePathBox {
  bool showsHint = true;        // the hint text: use a default package on the desktop
  std::string packagePath;      // otherwise the chosen path (UTF-8) …
  std::string packageFolder;    // … and what ChooseSavePath derived from it
  std::string packageBaseName;
};

struct StartOutcome {
  bool started = false;
  std::optional<app::Notice> notice;  // the limit message box
  bool refused = false;               // askJournal answered Refuse
};

enum class StopAnswer { Yes, No, Cancel };

enum class StopOutcome {
  NotRunning,        // no run was going
  Continued,         // Cancel: the run goes on
  StoppedAndWritten, // Yes: what was complete was written (or its failure logged)
  Stopped,           // No: nothing written, every row stays
  FinishedMeanwhile, // the run finished on its own while the question was open (or is ending)
};

class DownloadEngine {
 public:
  explicit DownloadEngine(EngineSetup setup);
  ~DownloadEngine();  // stops a run still going and joins every worker
  DownloadEngine(const DownloadEngine&) = delete;
  DownloadEngine& operator=(const DownloadEngine&) = delete;

  // "生成数据包", on the window thread; returns once the workers are started.
  StartOutcome StartGeneration(const SavePathBox& box);

  // "暂停" / "继续": the workers stop at their next safe point, or go on. Returns the new caption.
  std::string TogglePause();
  // "继续" after a block (or a pause): the workers go on; nothing when they already do.
  void Resume();
  // True while the run is paused because a host blocked it.
  bool PausedByBlock() const;

  // Ends every worker: an item in progress is abandoned, requests in flight are aborted.
  // False when the normal finish had already begun (the run then finishes on its own).
  bool StopAll();

  // "停止": `ask` shows the three-answer question (the workers go on meanwhile).
  StopOutcome StopCommand(const std::function<StopAnswer()>& ask);
  // The command line giving up on a block: "停止" answered "是", with the items not done
  // failing as blocked by the host that blocked last, not as stopped.
  StopOutcome StopAfterBlock();
  // The same for a window thread that must stay free: after Yes or No, ending the workers and
  // writing the package run on a thread of the engine's, and this returns at once with what
  // that thread is doing; the front end learns the end through setGenerating(false) (and
  // openReport after Yes). Running() stays true until then.
  StopOutcome StopCommandInBackground(const std::function<StopAnswer()>& ask);

  bool Running() const;
  // Blocks until no run is going (for the command line and tests).
  void WaitUntilIdle();

  // The run's state, for the report and tests; read when no run is going.
  int TotalJobs() const;
  int Succeeded() const;
  int Failed() const;
  std::string PackageRows() const;
  std::string PackagePath() const;

  // "暂停" or "继续" (GBK).
  static std::string PauseCaption();
  static std::string ResumeCaption();

 private:
  void RunWorker(int workerNumber);
  bool Checkpoint();                      // pause gate and stop check
  bool RequestGate(const std::string& address);  // the same before a request, stop check only under engineLock; then pacing
  bool AnswerBlocked(const std::string& address, std::string_view body, const AnswerFacts& facts);
  void EnterBlock(const std::string& address, BlockKind kind, long status);  // a new block or one already on
  bool TakeJob(int& job);                 // under engineLock; skips the jobs restored from the journal
  // The journal beside the package: claims it, asks the front end about an earlier one, starts
  // this run's. False when the run is not to start (the front end refused, or another program
  // holds the journal: `notice` says so); a journal that cannot be written leaves a warning in
  // `notice` and the run goes on without one.
  bool OpenJournal(const JournalKey& key, std::vector<JournalRow>& restored, std::optional<app::Notice>& notice);
  std::vector<FailedItem> FailedItems() const;  // once the workers are done
  bool RequestStop();                     // StopAll without the join
  void FinishStop(StopAnswer answer);     // after Yes or No and a successful RequestStop
  void JoinStopper();
  void FinishRun(int workerNumber, int lastJob);
  bool WritePackageAndReport(std::string rows);  // the rows after the clean-up
  void EndRun();
  void JoinWorkers();
  void Log(const std::string& message) const;

  EngineSetup setup_;
  ItemFetchers gatedFetchers_;  // setup_.fetchers behind RequestGate; what the stages get

  // Written by StartGeneration before the workers start, read-only afterwards.
  int totalJobs_ = 0;
  int formatVersion_ = 5;
  std::string packagePath_;
  std::string packageFolder_;
  std::string packageBaseName_;
  std::string pictureFolder_;  // absolute, as the picture stages and the journal's key take it

  // Guarded by engineLock_.
  mutable std::mutex engineLock_;
  int nextJob_ = 0;
  int succeeded_ = 0;
  int failed_ = 0;
  int finishedWorkers_ = 0;
  bool finishing_ = false;  // the last worker has left its loop, or a stop won: no other stop can win
  std::string packageRows_;
  std::vector<std::size_t> succeededRows_;  // job list rows of the items that succeeded this run
  std::map<std::string, std::string> categoryMemory_;  // the run's complete category answers by cid
  std::vector<char> jobSucceeded_;          // by job row: restored or succeeded this run
  std::vector<ItemFailure> jobFailures_;    // by job row: why it failed, when it ran to its end

  RunJournal journal_;

  std::atomic<int> finishedItems_{0};  // items run to their end, for the front end's progress

  // Stop and pause.
  std::atomic<bool> stopRequested_{false};
  mutable std::mutex pauseMutex_;
  std::condition_variable pauseChanged_;
  bool paused_ = false;
  bool pausedByBlock_ = false;  // the pause began with a block; later blocks join it silently
  ItemFailure lastBlock_;       // the latest block's host (and blocking status) as a failure
  std::atomic<bool> stopAfterBlock_{false};  // the stop under way gives up on a block

  HostPacing pacing_;

  // Run state and the worker threads (window thread, plus the finishing worker for running_).
  mutable std::mutex stateMutex_;
  std::condition_variable idle_;
  bool running_ = false;
  std::mutex workersMutex_;
  std::vector<std::thread> workers_;
  std::thread stopper_;  // a background stop; started and joined on the front end's thread
};

}  // namespace pelgrane::engine
