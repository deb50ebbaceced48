#include "engine/run_gate.h"

#include "engine/engine_log_lines.h"
#include "item/engine_lock_hold.h"
#include "text/charset.h"

namespace pelgrane::engine {

RunGate::RunGate(const EngineSetup& setup, RunJournal& journal)
    : setup_(setup), journal_(journal), pacing_(setup.pacing) {}

std::string RunGate::PauseCaption() { return text::Utf8ToGbk("暂停"); }
std::string RunGate::ResumeCaption() { return text::Utf8ToGbk("继续"); }

void RunGate::Log(const std::string& message) const {
  if (setup_.log) setup_.log(message);
}

void RunGate::Reset() {
  stopRequested_ = false;
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    paused_ = false;
    pausedByBlock_ = false;
  }
  pacing_.Reset();
}

std::string RunGate::TogglePause() {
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

void RunGate::Resume() {
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    if (!paused_) return;
    paused_ = false;
    pausedByBlock_ = false;
  }
  pauseChanged_.notify_all();
  if (setup_.frontEnd.setPauseCaption) setup_.frontEnd.setPauseCaption(PauseCaption());
}

bool RunGate::PausedByBlock() const {
  std::lock_guard<std::mutex> lock(pauseMutex_);
  return paused_ && pausedByBlock_;
}

bool RunGate::Checkpoint() {
  std::unique_lock<std::mutex> lock(pauseMutex_);
  pauseChanged_.wait(lock, [this] { return !paused_ || stopRequested_.load(); });
  return !stopRequested_.load();
}

bool RunGate::RequestGate(const std::string& address) {
  // Waiting paused while holding engineLock would hold up every other worker's job taking:
  // under the lock only the stop check, but a paused run is waited for with the lock let go.
  if (item::ThreadHoldsEngineLock()) {
    {
      std::lock_guard<std::mutex> lock(pauseMutex_);
      if (!paused_ || stopRequested_.load()) return !stopRequested_.load();
    }
    return item::LetGoEngineLockWhile([this] { return Checkpoint(); });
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

bool RunGate::AnswerBlocked(const std::string& address, std::string_view body, const item::AnswerFacts& facts) {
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

void RunGate::EnterBlock(const std::string& address, BlockKind kind, long status) {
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
    lastBlock_ = {item::FailureReason::Blocked, HostOf(address), blockingStatus};
  }
  journal_.Sync();  // a block's wait may last long
  const std::string host = HostOf(address);
  Log(BlockedMessage(host, kind, status));
  if (setup_.frontEnd.setPauseCaption) setup_.frontEnd.setPauseCaption(ResumeCaption());
  if (setup_.frontEnd.blocked) setup_.frontEnd.blocked(host);
}

void RunGate::Stop() {
  stopRequested_ = true;
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);  // no worker misses the wake-up
  }
  pauseChanged_.notify_all();
}

item::ItemFailure RunGate::UndoneFailure() const {
  item::ItemFailure undone{item::FailureReason::Stopped, {}, 0};
  if (stopAfterBlock_.load()) {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    if (lastBlock_.reason == item::FailureReason::Blocked) undone = lastBlock_;
  }
  return undone;
}

}  // namespace pelgrane::engine
