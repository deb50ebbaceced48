#include "engine/download_engine.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/package_folder_check.h"
#include "engine/default_package.h"
#include "engine/engine_log_lines.h"
#include "engine/picture_leftovers.h"
#include "engine/request_gate.h"
#include "engine/row_settings.h"
#include "engine/run_end.h"
#include "engine/run_gate.h"
#include "engine/run_journal.h"
#include "item/item_context.h"
#include "item/worker_regexes.h"
#include "package/render_row.h"
#include "platform/folders.h"
#include "platform/utf8_path.h"
#include "text/md5_hex.h"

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

// The run's state behind the commands. Its locks: engineLock_ (the tally in end_ and the
// category memory; a stage holds it around the category data), the gate's pause lock (taken
// under engineLock_ at a request's gate, never the other way round), stateMutex_ (running_) and
// workersMutex_ (the worker threads), each of the last two taken alone.
class DownloadEngine::Impl {
 public:
  explicit Impl(EngineSetup setup);

  void SetListingRules(std::shared_ptr<const rules::RecordRules> rules);
  StartOutcome StartGeneration(const SavePathBox& box);
  bool StopAll();
  StopOutcome StopCommand(const std::function<StopAnswer()>& ask);
  StopOutcome StopAfterBlock();
  StopOutcome StopCommandInBackground(const std::function<StopAnswer()>& ask);
  bool Running() const;
  void WaitUntilIdle();
  void JoinWorkers();
  void JoinStopper();

  RunGate& Gate() { return gate_; }
  const RunGate& Gate() const { return gate_; }
  const RunEnd& End() const { return end_; }
  const RunTarget& Target() const { return target_; }

 private:
  void RunWorker(int workerNumber);
  // The journal beside the package: claims it, asks the front end about an earlier one, starts
  // this run's. False when the run is not to start (the front end refused, or another program
  // holds the journal: `notice` says so); a journal that cannot be written leaves a warning in
  // `notice` and the run goes on without one.
  bool OpenJournal(const JournalKey& key, std::vector<JournalRow>& restored, std::optional<app::Notice>& notice);
  bool RequestStop();                  // StopAll without the join
  void FinishStop(StopAnswer answer);  // after Yes or No and a successful RequestStop
  void EndRun();
  void Log(const std::string& message) const;

  EngineSetup setup_;
  item::ItemFetchers gatedFetchers_;  // setup_.fetchers behind the run's gate; what the stages get
  RunTarget target_;                  // written by StartGeneration before the workers start, read-only afterwards
  std::shared_ptr<const rules::RecordRules> listingRules_;  // for the next run; the window thread's

  mutable std::mutex engineLock_;
  std::map<std::string, std::string> categoryMemory_;  // the run's complete category answers by cid; under engineLock_

  RunJournal journal_;
  std::atomic<int> finishedItems_{0};  // items run to their end, for the front end's progress
  RunGate gate_;
  RunEnd end_;

  // Run state and the worker threads (window thread, plus the finishing worker for running_).
  mutable std::mutex stateMutex_;
  std::condition_variable idle_;
  bool running_ = false;
  std::mutex workersMutex_;
  std::vector<std::thread> workers_;
  std::thread stopper_;  // a background stop; started and joined on the front end's thread
};

DownloadEngine::Impl::Impl(EngineSetup setup)
    : setup_(std::move(setup)), gate_(setup_, journal_), end_(setup_, target_, engineLock_, journal_, gate_) {
  RequestGuard guard;
  guard.before = [this](const std::string& address) { return gate_.RequestGate(address); };
  const BlockMarkers& markers = setup_.blockMarkers;
  if (!markers.loginAddresses.empty() || !markers.pageMarkers.empty() || !markers.statuses.empty()) {
    guard.blocked = [this](const std::string& address, std::string_view body, const item::AnswerFacts& facts) {
      return gate_.AnswerBlocked(address, body, facts);
    };
  }
  gatedFetchers_ = GatedFetchers(setup_.fetchers, std::move(guard));
  if (!setup_.desktopFolder) setup_.desktopFolder = [] { return platform::DesktopFolder(); };
  if (!setup_.now) setup_.now = [] { return std::chrono::system_clock::now(); };
}

void DownloadEngine::Impl::Log(const std::string& message) const {
  if (setup_.log) setup_.log(message);
}

void DownloadEngine::Impl::SetListingRules(std::shared_ptr<const rules::RecordRules> rules) {
  if (!Running()) listingRules_ = std::move(rules);
}

StartOutcome DownloadEngine::Impl::StartGeneration(const SavePathBox& box) {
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
  target_.packagePath = location.packagePath;
  target_.packageFolder = location.packageFolder;
  target_.packageBaseName = location.packageBaseName;
  target_.pictureFolder = PictureFolderPath(target_.packageFolder + target_.packageBaseName);
  target_.listingRules = listingRules_;
  // The descriptions will name their pictures by this folder's path, in GBK: a folder they
  // cannot name is refused before anything is made. Without description pictures nothing names it.
  const bool descriptionsNameFolder =
      setup_.options == nullptr || setup_.options->Mirrored().downloadDescriptionPictures;
  if (descriptionsNameFolder) {
    if (auto problem = app::PictureFolderProblem(target_.pictureFolder)) {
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
  target_.formatVersion = setup_.options != nullptr ? setup_.options->Mirrored().formatVersion : 5;
  // The folders first: the journal goes beside the package, and an --out into a folder that
  // does not exist yet must still get one.
  const std::string& pictureFolder = target_.pictureFolder;
  std::error_code folderError;  // a folder that cannot be made shows when the journal or the file is written
  const bool pictureFolderWasThere = std::filesystem::exists(platform::PathFromUtf8(pictureFolder), folderError);
  std::filesystem::create_directories(platform::PathFromUtf8(pictureFolder), folderError);
  JournalKey key;
  key.jobIds = jobIds;
  key.pictureFolder = pictureFolder;
  key.rowSettings = RowSettingsText(setup_.options != nullptr ? setup_.options->Values() : app::LiveOptionValues{},
                                    setup_.options != nullptr ? setup_.options->Mirrored() : app::MirroredSettings{},
                                    setup_.endpoints.tmallDetailHost);
  // Rows made under other listing rules would not belong with this run's.
  if (target_.listingRules) key.rowSettings += "\nrules " + text::Md5Hex(target_.listingRules->Rules().fingerprint);
  std::vector<JournalRow> restored;
  std::optional<app::Notice> journalNotice;
  if (!OpenJournal(key, restored, journalNotice)) {
    if (!pictureFolderWasThere)
      std::filesystem::remove(platform::PathFromUtf8(pictureFolder), folderError);  // if still empty
    return {false, journalNotice, true};
  }
  Log(PrepareRunMessage());

  target_.totalJobs = static_cast<int>(list.RowCount());
  {
    std::lock_guard<std::mutex> lock(engineLock_);
    categoryMemory_.clear();
  }
  end_.Begin(jobIds.size(), restored);
  // From here on the selection marks this run's successes only; what the user had selected,
  // or an earlier run left selected, has nothing to do with it.
  list.ClearSelection();
  for (const JournalRow& row : restored) list.SelectRow(row.jobRow);
  if (!restored.empty()) Log(ResumeRunMessage(static_cast<int>(restored.size()), static_cast<int>(jobIds.size())));

  finishedItems_ = static_cast<int>(restored.size());
  gate_.Reset();
  if (setup_.frontEnd.setPauseCaption) setup_.frontEnd.setPauseCaption(RunGate::PauseCaption());
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    running_ = true;
  }
  // Before the workers exist, so that a run finishing at once cannot be overtaken by it.
  if (setup_.frontEnd.setGenerating) setup_.frontEnd.setGenerating(true);
  if (setup_.frontEnd.progress) setup_.frontEnd.progress(finishedItems_.load(), target_.totalJobs);

  std::lock_guard<std::mutex> lock(workersMutex_);
  for (int worker = 1; worker <= kWorkerCount; ++worker) {
    workers_.emplace_back(&Impl::RunWorker, this, worker);
  }
  return {true, journalNotice};
}

bool DownloadEngine::Impl::OpenJournal(const JournalKey& key, std::vector<JournalRow>& restored,
                                       std::optional<app::Notice>& notice) {
  const std::string journalPath = JournalPathFor(target_.packagePath);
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
    const JournalAnswer answer =
        setup_.frontEnd.askJournal ? setup_.frontEnd.askJournal(found) : JournalAnswer::Discard;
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

void DownloadEngine::Impl::RunWorker(int workerNumber) {
  struct StopFlagBinding {
    const item::ItemFetchers& fetchers;
    StopFlagBinding(const item::ItemFetchers& f, const std::atomic<bool>* flag) : fetchers(f) {
      if (fetchers.bindStopFlag) fetchers.bindStopFlag(flag);
    }
    ~StopFlagBinding() {
      if (fetchers.bindStopFlag) fetchers.bindStopFlag(nullptr);
    }
  } binding(setup_.fetchers, gate_.StopFlag());

  const stages::StageCheckpoint checkpoint = [this] { return gate_.Checkpoint(); };
  const int pairCount = static_cast<int>(setup_.credentials.size());
  collect::JobList& list = *setup_.jobList;
  int credentialCursor = 0;
  int lastJob = 0;
  item::WorkerRegexes regexes;  // compiled once for all of this worker's items

  for (;;) {
    if (!gate_.Checkpoint()) return;
    // Each worker walks the credential list on its own: pairs 1, 2, …, n, 1, 2, …
    if (credentialCursor == pairCount) credentialCursor = 0;
    ++credentialCursor;
    int job = 0;
    if (!end_.TakeJob(job)) break;
    lastJob = job;

    const std::size_t row = static_cast<std::size_t>(job - 1);
    item::ItemContext context;
    context.workerNumber = workerNumber;
    context.jobNumber = job;
    context.totalJobs = target_.totalJobs;
    context.itemId = list.Cell(row, collect::JobColumn::Id);
    if (credentialCursor <= pairCount) context.credential = setup_.credentials[credentialCursor - 1];
    context.endpoints = &setup_.endpoints;
    context.fetchers = &gatedFetchers_;
    context.log = setup_.log;
    context.engineLock = &engineLock_;
    context.categoryMemory = &categoryMemory_;
    context.pictureFolder = target_.pictureFolder;
    context.formatVersion = target_.formatVersion;
    context.regexes = &regexes;
    context.notePicture = [this](const std::string& name) { journal_.AppendPicture(name); };
    context.options = setup_.options;
    context.categoryCacheFolder = setup_.categoryCacheFolder;
    context.now = setup_.now;

    Log(StartDownloadMessage(workerNumber, job, target_.totalJobs, list.Cell(row, collect::JobColumn::Title)));
    if (!setup_.pipeline.Run(context, stages::kRetrievalStage, stages::kRetrievalStage, checkpoint)) return;
    Log(StartBasicInfoMessage(workerNumber, job, target_.totalJobs));
    if (!setup_.pipeline.Run(context, stages::kRetrievalStage + 1, stages::kLastBasicStage, checkpoint)) return;
    Log(BasicInfoDoneMessage(workerNumber, job, target_.totalJobs));
    if (!setup_.pipeline.Run(context, stages::kLastBasicStage + 1, stages::kLastStage, checkpoint)) return;

    rules::ItemChanges changes;
    if (target_.listingRules && !context.record.title.empty()) changes = target_.listingRules->Apply(context.record);
    std::string packageRow =
        package::RenderRow(context.record, target_.formatVersion, setup_.endpoints.tmallDetailHost);
    if (!context.record.title.empty()) {
      if (!end_.NoteSucceeded(row, packageRow, std::move(changes))) return;  // stopped: the item is abandoned
      list.SelectRow(row);
      journal_.Append(JournalRow{row, context.itemId, std::move(packageRow)});
    } else {
      end_.NoteFailed(row, item::UntitledItemFailure(context.failure));
    }
    Log(ItemDoneMessage(workerNumber, job, target_.totalJobs));
    const int finished = ++finishedItems_;
    if (setup_.frontEnd.progress) setup_.frontEnd.progress(finished, target_.totalJobs);
  }

  if (end_.LeaveWorker()) {
    end_.Finish(workerNumber, lastJob);
    EndRun();
  }
}

bool DownloadEngine::Impl::StopAll() {
  if (!RequestStop()) return false;
  JoinWorkers();
  journal_.Close();  // the run was cut short: its journal lets it go on later
  return true;
}

bool DownloadEngine::Impl::RequestStop() {
  // The flag goes up before engineLock is taken: a worker may hold that lock across a request
  // (the category data), and only the flag ends that request. A worker that sees the flag
  // before counting itself as finished never finishes the run; if the last one counted itself
  // first, the finish stands and the flag is harmless, as no worker makes requests any more.
  // Paused workers are woken before engineLock is taken too: one that waits at a request's
  // pause gate while holding that lock (a stage that did not say so) lets it go only after waking.
  gate_.Stop();
  return end_.ClaimStop();
}

void DownloadEngine::Impl::JoinWorkers() {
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

void DownloadEngine::Impl::JoinStopper() {
  if (stopper_.joinable()) stopper_.join();
}

void DownloadEngine::Impl::EndRun() {
  if (setup_.frontEnd.setGenerating) setup_.frontEnd.setGenerating(false);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    running_ = false;
  }
  idle_.notify_all();
}

bool DownloadEngine::Impl::Running() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return running_;
}

void DownloadEngine::Impl::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(stateMutex_);
  idle_.wait(lock, [this] { return !running_; });
}

StopOutcome DownloadEngine::Impl::StopCommand(const std::function<StopAnswer()>& ask) {
  if (!Running()) return StopOutcome::NotRunning;
  const StopAnswer answer = ask ? ask() : StopAnswer::Cancel;
  if (answer == StopAnswer::Cancel) return StopOutcome::Continued;
  // The run may have finished on its own while the question was open: the finish stands.
  if (!RequestStop()) return StopOutcome::FinishedMeanwhile;
  FinishStop(answer);
  return answer == StopAnswer::No ? StopOutcome::Stopped : StopOutcome::StoppedAndWritten;
}

StopOutcome DownloadEngine::Impl::StopAfterBlock() {
  gate_.SetGivingUpOnBlock(true);
  const StopOutcome outcome = StopCommand([] { return StopAnswer::Yes; });
  gate_.SetGivingUpOnBlock(false);
  return outcome;
}

StopOutcome DownloadEngine::Impl::StopCommandInBackground(const std::function<StopAnswer()>& ask) {
  if (!Running()) return StopOutcome::NotRunning;
  const StopAnswer answer = ask ? ask() : StopAnswer::Cancel;
  if (answer == StopAnswer::Cancel) return StopOutcome::Continued;
  if (!RequestStop()) return StopOutcome::FinishedMeanwhile;
  JoinStopper();  // an earlier stop's thread, past its EndRun
  stopper_ = std::thread([this, answer] { FinishStop(answer); });
  return answer == StopAnswer::No ? StopOutcome::Stopped : StopOutcome::StoppedAndWritten;
}

void DownloadEngine::Impl::FinishStop(StopAnswer answer) {
  JoinWorkers();
  end_.AfterStop(answer == StopAnswer::Yes);
  EndRun();
}

DownloadEngine::DownloadEngine(EngineSetup setup) : impl_(std::make_unique<Impl>(std::move(setup))) {}

DownloadEngine::~DownloadEngine() {
  if (Running() && !StopAll()) WaitUntilIdle();
  impl_->JoinWorkers();
  impl_->JoinStopper();
}

void DownloadEngine::SetListingRules(std::shared_ptr<const rules::RecordRules> rules) {
  impl_->SetListingRules(std::move(rules));
}
StartOutcome DownloadEngine::StartGeneration(const SavePathBox& box) { return impl_->StartGeneration(box); }
std::string DownloadEngine::TogglePause() { return impl_->Gate().TogglePause(); }
void DownloadEngine::Resume() { impl_->Gate().Resume(); }
bool DownloadEngine::PausedByBlock() const { return impl_->Gate().PausedByBlock(); }
bool DownloadEngine::StopAll() { return impl_->StopAll(); }
StopOutcome DownloadEngine::StopCommand(const std::function<StopAnswer()>& ask) { return impl_->StopCommand(ask); }
StopOutcome DownloadEngine::StopAfterBlock() { return impl_->StopAfterBlock(); }
StopOutcome DownloadEngine::StopCommandInBackground(const std::function<StopAnswer()>& ask) {
  return impl_->StopCommandInBackground(ask);
}
bool DownloadEngine::Running() const { return impl_->Running(); }
void DownloadEngine::WaitUntilIdle() { impl_->WaitUntilIdle(); }
int DownloadEngine::TotalJobs() const { return impl_->Target().totalJobs; }
int DownloadEngine::Succeeded() const { return impl_->End().Succeeded(); }
int DownloadEngine::Failed() const { return impl_->End().Failed(); }
std::string DownloadEngine::PackageRows() const { return impl_->End().PackageRows(); }
std::string DownloadEngine::PackagePath() const { return impl_->Target().packagePath; }
std::string DownloadEngine::PauseCaption() { return RunGate::PauseCaption(); }
std::string DownloadEngine::ResumeCaption() { return RunGate::ResumeCaption(); }

}  // namespace pelgrane::engine
