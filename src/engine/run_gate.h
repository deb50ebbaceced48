#pragma once
// The run's gate: pause, stop, the pause a host's block begins, and each host's pacing.
// Workers pass Checkpoint before each job and between stages, and RequestGate before every
// request (through the gated fetchers, see request_gate.h); the request gate's block check
// enters a block; the front end's commands toggle the pause and resume. A worker never waits
// here while it holds engineLock: under it only the stop counts, and a pause is waited for with
// the lock let go (item::EngineLockHold). The pause lock is taken after engineLock, never before.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/block_detection.h"
#include "engine/engine_setup.h"
#include "engine/host_pacing.h"
#include "engine/run_journal.h"
#include "item/answer_facts.h"
#include "item/item_failure.h"

namespace pelgrane::engine {

class RunGate {
 public:
  // `setup` (markers, pacing, log, front end) and `journal` (synced when a pause begins)
  // outlive the gate.
  RunGate(const EngineSetup& setup, RunJournal& journal);
  RunGate(const RunGate&) = delete;
  RunGate& operator=(const RunGate&) = delete;

  // A new run, before its workers exist: not stopped, not paused, no host slowed down.
  void Reset();

  // The pause gate and the stop check: blocks while paused, false once stopped.
  bool Checkpoint();
  // The same before a request, only the stop check under engineLock; then the host's pacing.
  bool RequestGate(const std::string& address);
  // After a judged answer: true when it was a block (the run is then paused by it).
  bool AnswerBlocked(const std::string& address, std::string_view body, const item::AnswerFacts& facts);

  // "暂停" / "继续": returns the new caption.
  std::string TogglePause();
  // "继续" after a block (or a pause); nothing when the run is not paused.
  void Resume();
  bool PausedByBlock() const;

  // Raises the stop flag and wakes every paused worker.
  void Stop();
  bool StopRequested() const { return stopRequested_.load(); }
  // The flag each worker's requests watch (ItemFetchers::bindStopFlag).
  const std::atomic<bool>* StopFlag() const { return &stopRequested_; }

  // Set while a stop gives up on a block, so that the items not done fail as blocked.
  void SetGivingUpOnBlock(bool on) { stopAfterBlock_ = on; }
  // Why an item that never ran, or was abandoned, failed: the stop, or the block it gave up on.
  item::ItemFailure UndoneFailure() const;

  // "暂停" or "继续" (GBK).
  static std::string PauseCaption();
  static std::string ResumeCaption();

 private:
  void EnterBlock(const std::string& address, BlockKind kind, long status);  // a new block or one already on
  void Log(const std::string& message) const;

  const EngineSetup& setup_;
  RunJournal& journal_;
  std::atomic<bool> stopRequested_{false};
  mutable std::mutex pauseMutex_;
  std::condition_variable pauseChanged_;
  bool paused_ = false;
  bool pausedByBlock_ = false;               // the pause began with a block; later blocks join it silently
  item::ItemFailure lastBlock_;              // the latest block's host (and blocking status) as a failure
  std::atomic<bool> stopAfterBlock_{false};  // the stop under way gives up on a block
  HostPacing pacing_;
};

}  // namespace pelgrane::engine
