#include "engine/download_engine.h"

#include <system_error>
#include <utility>

#include "app/package_folder_check.h"
#include "engine/default_package.h"
#include "engine/engine_log_lines.h"
#include "engine/picture_leftovers.h"
#include "engine/request_gate.h"
#include "engine/row_settings.h"
#include "engine/worker_regexes.h"
#include "package/render_row.h"
#include "platform/folders.h"
#include "platform/utf8_path.h"
#include "text/charset.h"

namespace pelgrane::engine {

namespace {

// The picture folder as the picture stages take it: absolute (descriptions refer to their
// pictures by full path) and without a trailing separator.
std::string PictureFolderPath(const std::string& folder) {
  if (folder.empty()) return {};
  std::error_code ignored;
  std::filesystem::path path = std::filesystem::absolute(platform::PathFromUtf8(folder), ignored).lexically_normal();
  std::string text = platform::Utf8FromPath(path);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

DownloadEngine::DownloadEngine(EngineSetup setup) : setup_(std::move(setup)), pacing_(setup_.pacing) {
  RequestGuard guard;
  guard.before = [this](const std::string& address) { return RequestGate(address); };
  const BlockMarkers& markers = setup_.blockMarkers;
  if (!markers.loginAddresses.empty() || !markers.pageMarkers.empty() || !markers.statuses.empty()) {
    guard.blocked = [this](const std::string& address, std::string_view body, const AnswerFacts& facts) {
      return AnswerBlocked(address, body, facts);
    };
  }
  gatedFetchers_ = GatedFetchers(setup_.fetchers, std::move(guard));
  if (!setup_.desktopFolder) setup_.desktopFolder = [] { return platform::DesktopFolder(); };
  if (!setup_.now) setup_.now = [] { return std::chrono::system_clock::now(); };
}

DownloadEngine::~DownloadEngine() {
  if (Running() && !StopAll()) WaitUntilIdle();
  JoinWorkers();
  JoinStopper();
}

std::string DownloadEngine::PauseCaption() { return text::Utf8ToGbk("暂停"); }
std::string DownloadEngine::ResumeCaption() { return text::Utf8ToGbk("继续"); }

void DownloadEngine::Log(const std::string& message) const {
  if (setup_.log) setup_.log(message);
}

StartOutcome DownloadEngine::StartGeneration(const SavePathBox& box) {
  if (Running() || setup_.jobList == nullptr) return {};
  JoinWorkers();  // the previous run's threads have ended or are about to
  JoinStopper();
  collect::JobList& list = *setup_.jobList;
  if (list.RowCount() == 0) return {};

  PackageLocation location{box.packagePath, box.packageFolder, box.packageBaseName};
  if (box.showsHint) {
    const std::filesystem::path desktop = setup_.desktopFolder();
    std::error_code ignored;  // a folder that cannot be made shows when the file is written
    std::filesystem::create_directories(desktop / platform::PathFromUtf8(DefaultPackageFolderName()), ignored);
    location = DefaultPackageLocation(desktop, setup_.now());
    if (setup_.frontEnd.showSavePath) setup_.frontEnd.showSavePath(location.packagePath);
  }
  packagePath_ = location.packagePath;
  packageFolder_ = location.packageFolder;
  packageBaseName_ = location.packageBaseName;
  pictureFolder_ = PictureFolderPath(packageFolder_ + packageBaseName_);
  // The descriptions will name their pictures by this folder's path, in GBK: a folder they
  // cannot name is refused before anything is made. Without description pictures nothing names it.
  const bool descriptionsNameFolder =
      setup_.options == nullptr || setup_.options->Mirrored().downloadDescriptionPictures;
  if (descriptionsNameFolder) {
    if (auto problem = app::PictureFolderProblem(pictureFolder_)) {
      return {false, std::move(problem)};
    }
  }

  // Counted before the rows without an id are removed.
  if (list.RowCount() > kMaxJobs) {
    return {false, app::Notice{JobLimitTitle(), JobLimitText()}};
  }
  for (std::size_t row = list.RowCount(); row-- > 0;) {
    if (list.Cell(row, collect::JobColumn::Id).empty()) list.DeleteRow(row);
  }
  std::vector<std::string> jobIds;
  for (std::size_t row = 0; row < list.RowCount(); ++row) jobIds.push_back(list.Cell(row, collect::JobColumn::Id));
  formatVersion_ = setup_.options != nullptr ? setup_.options->Mirrored().formatVersion : 5;
  // The folders first: the journal goes beside the package, and an --out into a folder that
  // does not exist yet must still get one.
  const std::string& pictureFolder = pictureFolder_;
  std::error_code folderError;  // a folder that cannot be made shows when the journal or the file is written
  const bool pictureFolderWasThere = std::filesystem::exists(platform::PathFromUtf8(pictureFolder), folderError);
  std::filesystem::create_directories(platform::PathFromUtf8(pictureFolder), folderError);
  JournalKey key;
  key.jobIds = jobIds;
  key.pictureFolder = pictureFolder;
  key.rowSettings = RowSettingsText(setup_.options != nullptr ? setup_.options->Values() : app::LiveOptionValues{},
                                    setup_.options != nullptr ? setup_.options->Mirrored() : app::MirroredSettings{},
                                    setup_.endpoints.tmallDetailHost);
  std::vector<JournalRow> restored;
  std::optional<app::Notice> journalNotice;
  if (!OpenJournal(key, restored, journalNotice)) {
    if (!pictureFolderWasThere) std::filesystem::remove(platform::PathFromUtf8(pictureFolder), folderError);  // if still empty
    return {false, journalNotice, true};
  }
  Log(PrepareRunMessage());

  totalJobs_ = static_cast<int>(list.RowCount());
  {
    std::lock_guard<std::mutex> lock(engineLock_);
    nextJob_ = 0;
    succeeded_ = 0;
    failed_ = 0;
    finishedWorkers_ = 0;
    finishing_ = false;
    packageRows_.clear();
    succeededRows_.clear();
    categoryMemory_.clear();
    jobSucceeded_.assign(jobIds.size(), 0);
    jobFailures_.assign(jobIds.size(), ItemFailure{});
    // What the earlier run finished counts as done in this one, as if it had just succeeded.
    for (const JournalRow& row : restored) {
      packageRows_ += row.row;
      ++succeeded_;
      succeededRows_.push_back(row.jobRow);
      jobSucceeded_[row.jobRow] = 1;
    }
  }
  // From here on the selection marks this run's successes only; what the user had selected,
  // or an earlier run left selected, has nothing to do with it.
  list.ClearSelection();
  for (const JournalRow& row : restored) list.SelectRow(row.jobRow);
  if (!restored.empty()) Log(ResumeRunMessage(static_cast<int>(restored.size()), static_cast<int>(jobIds.size())));

  stopRequested_ = false;
  finishedItems_ = static_cast<int>(restored.size());
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    paused_ = false;
    pausedByBlock_ = false;
  }
  pacing_.Reset();
  if (setup_.frontEnd.setPauseCaption) setup_.frontEnd.setPauseCaption(PauseCaption());
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    running_ = true;
  }
  // Before the workers exist, so that a run finishing at once cannot be overtaken by it.
  if (setup_.frontEnd.setGenerating) setup_.frontEnd.setGenerating(true);
  if (setup_.frontEnd.progress) setup_.frontEnd.progress(finishedItems_.load(), totalJobs_);

  std::lock_guard<std::mutex> lock(workersMutex_);
  for (int worker = 1; worker <= kWorkerCount; ++worker) {
    workers_.emplace_back(&DownloadEngine::RunWorker, this, worker);
  }
  return {true, journalNotice};
}

std::string DownloadEngine::TogglePause() {
  bool nowPaused = false;
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    paused_ = !paused_;
    pausedByBlock_ = false;
    nowPaused = paused_;
  }
  pauseChanged_.notify_all();
  if (nowPaused) journal_.Sync();  // a pause may last long
  const std::string caption = nowPaused ? ResumeCaption() : PauseCaption();
  if (setup_.frontEnd.setPauseCaption) setup_.frontEnd.setPauseCaption(caption);
  return caption;
}

void DownloadEngine::Resume() {
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    if (!paused_) return;
    paused_ = false;
    pausedByBlock_ = false;
  }
  pauseChanged_.notify_all();
  if (setup_.frontEnd.setPauseCaption) setup_.frontEnd.setPauseCaption(PauseCaption());
}

bool DownloadEngine::PausedByBlock() const {
  std::lock_guard<std::mutex> lock(pauseMutex_);
  return paused_ && pausedByBlock_;
}

bool DownloadEngine::Checkpoint() {
  std::unique_lock<std::mutex> lock(pauseMutex_);
  pauseChanged_.wait(lock, [this] { return !paused_ || stopRequested_.load(); });
  return !stopRequested_.load();
}

bool DownloadEngine::RequestGate(const std::string& address) {
  // Waiting paused while holding engineLock would hold up every other worker's job taking:
  // under the lock only the stop check, but a paused run is waited for with the lock let go.
  if (ThreadHoldsEngineLock()) {
    {
      std::lock_guard<std::mutex> lock(pauseMutex_);
      if (!paused_ || stopRequested_.load()) return !stopRequested_.load();
    }
    return LetGoEngineLockWhile([this] { return Checkpoint(); });
  }
  if (!Checkpoint()) return false;
  const HostPacing::Clock::time_point now = HostPacing::Clock::now();
  const HostPacing::Clock::time_point slot = pacing_.ReserveSlot(address, now);
  if (slot <= now) return true;
  // The host's turn: a stop ends the wait at once, a pause pressed meanwhile holds it after.
  {
    std::unique_lock<std::mutex> lock(pauseMutex_);
    if (pauseChanged_.wait_until(lock, slot, [this] { return stopRequested_.load(); })) return false;
  }
  return Checkpoint();
}

bool DownloadEngine::AnswerBlocked(const std::string& address, std::string_view body, const AnswerFacts& facts) {
  const BlockKind kind = DetectBlock(setup_.blockMarkers, address, facts, body);
  if (kind == BlockKind::None) {
    pacing_.NoteCleanAnswer(address);
    return false;
  }
  EnterBlock(address, kind, facts.status);
  // Never an answer, also under engineLock (where it would be cached as category data): the
  // gate sends it again once the run goes on, or not at all once it is stopped.
  return true;
}

void DownloadEngine::EnterBlock(const std::string& address, BlockKind kind, long status) {
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    if (stopRequested_.load()) return;
    // Answers that were on their way when the block began are the same block: they slow the
    // host down no further.
    const bool joinsBlock = paused_ && pausedByBlock_;
    if (joinsBlock) return;
    // The slow-down is in force before the pause is: a resume right after it (the command
    // line's, or a quick "继续") must not let requests out at the old pace.
    pacing_.NoteBlock(address);
    paused_ = true;
    pausedByBlock_ = true;
    const int blockingStatus = kind == BlockKind::BlockingStatus ? static_cast<int>(status) : 0;
    lastBlock_ = {FailureReason::Blocked, HostOf(address), blockingStatus};
  }
  journal_.Sync();  // a block's wait may last long
  const std::string host = HostOf(address);
  Log(BlockedMessage(host, kind, status));
  if (setup_.frontEnd.setPauseCaption) setup_.frontEnd.setPauseCaption(ResumeCaption());
  if (setup_.frontEnd.blocked) setup_.frontEnd.blocked(host);
}

bool DownloadEngine::TakeJob(int& job) {
  std::lock_guard<std::mutex> lock(engineLock_);
  while (nextJob_ < totalJobs_ && jobSucceeded_[static_cast<std::size_t>(nextJob_)] != 0) ++nextJob_;
  if (nextJob_ >= totalJobs_) return false;
  job = ++nextJob_;
  return true;
}

bool DownloadEngine::OpenJournal(const JournalKey& key, std::vector<JournalRow>& restored,
                                 std::optional<app::Notice>& notice) {
  const std::string journalPath = JournalPathFor(packagePath_);
  const platform::LockOutcome claim = journal_.Claim(platform::PathFromUtf8(journalPath));
  if (claim == platform::LockOutcome::Busy) {
    Log(JournalBusyMessage(journalPath));
    notice = app::Notice{JobLimitTitle(), JournalBusyText(journalPath)};
    return false;
  }
  if (claim == platform::LockOutcome::Failed) {
    // The run goes on as before; only a later resume is lost, and the user is told so.
    Log(JournalUnavailableMessage(journalPath, journal_.Reason()));
    notice = app::Notice{JobLimitTitle(), JournalUnavailableText(journalPath, journal_.Reason())};
    return true;
  }
  bool goOn = false;
  if (journal_.HadEarlier()) {
    const std::optional<JournalContents>& earlier = journal_.Earlier();
    JournalFound found;
    found.journalPath = journalPath;
    found.difference = CompareJournal(earlier, key);
    found.matches = found.difference == JournalDifference::None;
    if (earlier) {
      found.finishedItems = static_cast<int>(earlier->rows.size());
      found.recordedPictureFolder = earlier->key.pictureFolder;
    }
    const JournalAnswer answer = setup_.frontEnd.askJournal ? setup_.frontEnd.askJournal(found) : JournalAnswer::Discard;
    if (answer == JournalAnswer::Refuse) {
      journal_.Release();
      return false;
    }
    if (answer == JournalAnswer::Continue && found.matches) {
      goOn = true;
      restored = earlier->rows;
      // Only the restored rows' pictures belong to the package; the others its runs wrote were
      // begun by items the interruption cut short, and those run again.
      std::vector<std::string> rows;
      for (const JournalRow& row : restored) rows.push_back(row.row);
      RemoveUnlistedTbiPictures(platform::PathFromUtf8(key.pictureFolder), earlier->pictures, rows);
    }
  }
  if (!(goOn ? journal_.GoOn() : journal_.StartAfresh(key))) {
    Log(JournalUnavailableMessage(journalPath, journal_.Reason()));
    notice = app::Notice{JobLimitTitle(), JournalUnavailableText(journalPath, journal_.Reason())};
  }
  return true;
}

void DownloadEngine::RunWorker(int workerNumber) {
  struct StopFlagBinding {
    const ItemFetchers& fetchers;
    StopFlagBinding(const ItemFetchers& f, const std::atomic<bool>* flag) : fetchers(f) {
      if (fetchers.bindStopFlag) fetchers.bindStopFlag(flag);
    }
    ~StopFlagBinding() {
      if (fetchers.bindStopFlag) fetchers.bindStopFlag(nullptr);
    }
  } binding(setup_.fetchers, &stopRequested_);

  const StageCheckpoint checkpoint = [this] { return Checkpoint(); };
  const int pairCount = static_cast<int>(setup_.credentials.size());
  collect::JobList& list = *setup_.jobList;
  int credentialCursor = 0;
  int lastJob = 0;
  WorkerRegexes regexes;  // compiled once for all of this worker's items

  for (;;) {
    if (!Checkpoint()) return;
    // Each worker walks the credential list on its own: pairs 1, 2, …, n, 1, 2, …
    if (credentialCursor == pairCount) credentialCursor = 0;
    ++credentialCursor;
    int job = 0;
    if (!TakeJob(job)) break;
    lastJob = job;

    const std::size_t row = static_cast<std::size_t>(job - 1);
    ItemContext context;
    context.workerNumber = workerNumber;
    context.jobNumber = job;
    context.totalJobs = totalJobs_;
    context.itemId = list.Cell(row, collect::JobColumn::Id);
    if (credentialCursor <= pairCount) context.credential = setup_.credentials[credentialCursor - 1];
    context.endpoints = &setup_.endpoints;
    context.fetchers = &gatedFetchers_;
    context.log = setup_.log;
    context.engineLock = &engineLock_;
    context.categoryMemory = &categoryMemory_;
    context.pictureFolder = pictureFolder_;
    context.formatVersion = formatVersion_;
    context.regexes = &regexes;
    context.notePicture = [this](const std::string& name) { journal_.AppendPicture(name); };
    context.options = setup_.options;
    context.categoryCacheFolder = setup_.categoryCacheFolder;
    context.now = setup_.now;

    Log(StartDownloadMessage(workerNumber, job, totalJobs_, list.Cell(row, collect::JobColumn::Title)));
    if (!setup_.pipeline.Run(context, kRetrievalStage, kRetrievalStage, checkpoint)) return;
    Log(StartBasicInfoMessage(workerNumber, job, totalJobs_));
    if (!setup_.pipeline.Run(context, kRetrievalStage + 1, kLastBasicStage, checkpoint)) return;
    Log(BasicInfoDoneMessage(workerNumber, job, totalJobs_));
    if (!setup_.pipeline.Run(context, kLastBasicStage + 1, kLastStage, checkpoint)) return;

    std::string packageRow =
        package::RenderRow(context.record, formatVersion_, setup_.endpoints.tmallDetailHost);
    if (!context.record.title.empty()) {
      {
        std::lock_guard<std::mutex> lock(engineLock_);
        if (stopRequested_.load()) return;  // stopped: the item is abandoned
        packageRows_ += packageRow;
        ++succeeded_;
        succeededRows_.push_back(row);
        jobSucceeded_[row] = 1;
      }
      list.SelectRow(row);
      journal_.Append(JournalRow{row, context.itemId, std::move(packageRow)});
    } else {
      std::lock_guard<std::mutex> lock(engineLock_);
      jobFailures_[row] = UntitledItemFailure(context.failure);
    }
    Log(ItemDoneMessage(workerNumber, job, totalJobs_));
    const int finished = ++finishedItems_;
    if (setup_.frontEnd.progress) setup_.frontEnd.progress(finished, totalJobs_);
  }

  bool last = false;
  {
    std::lock_guard<std::mutex> lock(engineLock_);
    if (stopRequested_.load()) return;  // a stopped worker does not count
    ++finishedWorkers_;
    if (finishedWorkers_ == kWorkerCount) {
      failed_ = totalJobs_ - succeeded_;
      finishing_ = true;
      last = true;
    }
  }
  if (last) FinishRun(workerNumber, lastJob);
}

bool DownloadEngine::StopAll() {
  if (!RequestStop()) return false;
  JoinWorkers();
  journal_.Close();  // the run was cut short: its journal lets it go on later
  return true;
}

bool DownloadEngine::RequestStop() {
  // The flag goes up before engineLock is taken: a worker may hold that lock across a request
  // (the category data), and only the flag ends that request. A worker that sees the flag
  // before counting itself as finished never finishes the run; if the last one counted itself
  // first, the finish stands and the flag is harmless, as no worker makes requests any more.
  stopRequested_ = true;
  // Paused workers are woken before engineLock is taken: one that waits at a request's pause
  // gate while holding that lock (a stage that did not say so) lets it go only after waking.
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);  // no worker misses the wake-up
  }
  pauseChanged_.notify_all();
  std::lock_guard<std::mutex> lock(engineLock_);
  if (finishing_) return false;
  finishing_ = true;  // a second stop (or the engine's end) now waits for this one
  return true;
}

void DownloadEngine::JoinWorkers() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(workersMutex_);
    threads.swap(workers_);
  }
  for (std::thread& thread : threads) {
    if (!thread.joinable()) continue;
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // only when a hook misbehaves and calls back from a worker
    } else {
      thread.join();
    }
  }
}

void DownloadEngine::JoinStopper() {
  if (stopper_.joinable()) stopper_.join();
}

void DownloadEngine::EndRun() {
  if (setup_.frontEnd.setGenerating) setup_.frontEnd.setGenerating(false);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    running_ = false;
  }
  idle_.notify_all();
}

bool DownloadEngine::Running() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return running_;
}

void DownloadEngine::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(stateMutex_);
  idle_.wait(lock, [this] { return !running_; });
}

int DownloadEngine::TotalJobs() const { return totalJobs_; }

int DownloadEngine::Succeeded() const {
  std::lock_guard<std::mutex> lock(engineLock_);
  return succeeded_;
}

int DownloadEngine::Failed() const {
  std::lock_guard<std::mutex> lock(engineLock_);
  return failed_;
}

std::string DownloadEngine::PackageRows() const {
  std::lock_guard<std::mutex> lock(engineLock_);
  return packageRows_;
}

std::string DownloadEngine::PackagePath() const { return packagePath_; }

}  // namespace pelgrane::engine
