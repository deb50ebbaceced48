#include "net/transfer_wait.h"

#include <utility>

#include "net/network_thread.h"
#include "net/wait_hook.h"

namespace pelgrane::net {
namespace {

// On the heap, behind a plain pointer: a thread_local with a destructor is unsafe with MinGW's
// threads (the destructor can run on storage already freed and crash the ending thread).
// ScopedWaitHook removes the hook again, so a thread never ends holding one.
thread_local WaitHook* tWaitHook = nullptr;
thread_local const std::atomic<bool>* tCancelFlag = nullptr;

class StatePendingWait final : public PendingWait {
 public:
  explicit StatePendingWait(TransferState& state) : state_(state) {}
  bool Finished() const override { return state_.Finished(); }
  void NotifyOnFinish(std::function<void()> wake) override { state_.SetWake(std::move(wake)); }

 private:
  TransferState& state_;
};

}  // namespace

WaitHook SetThreadWaitHook(WaitHook hook) {
  WaitHook previous = tWaitHook != nullptr ? std::move(*tWaitHook) : WaitHook();
  if (hook) {
    if (tWaitHook == nullptr) tWaitHook = new WaitHook();
    *tWaitHook = std::move(hook);
  } else {
    delete tWaitHook;
    tWaitHook = nullptr;
  }
  return previous;
}

const std::atomic<bool>* SetThreadCancelFlag(const std::atomic<bool>* flag) {
  const std::atomic<bool>* previous = tCancelFlag;
  tCancelFlag = flag;
  return previous;
}

const std::atomic<bool>* ThreadCancelFlag() { return tCancelFlag; }

std::optional<TransferResult> RunTransfer(TransferSpec transfer, const WaitRules& rules) {
  using Clock = std::chrono::steady_clock;
  if (transfer.cancel == nullptr) transfer.cancel = tCancelFlag;
  if (transfer.cancel != nullptr && transfer.cancel->load(std::memory_order_acquire)) {
    TransferResult cancelled;
    cancelled.outcome = TransferOutcome::Cancelled;
    return cancelled;
  }
  NetworkThread& network = NetworkThread::Instance();
  const Clock::time_point deadline = Clock::now() + rules.deadline;
  const std::shared_ptr<TransferState> state = network.Submit(std::move(transfer));

  bool finished = false;
  if (rules.useHook && tWaitHook != nullptr && *tWaitHook) {
    // The hook may return early (it ran some events); the deadline is checked after every wake.
    StatePendingWait pending(*state);
    const WaitHook hook = *tWaitHook;  // the hook may replace itself while it runs
    for (;;) {
      hook(pending, deadline);
      state->ClearWake();
      const bool timeUp = Clock::now() >= deadline;
      finished = state->Finished();
      if (timeUp && (rules.deadlineWins || !finished)) {
        finished = false;
        break;
      }
      if (finished) break;
    }
  } else {
    finished = state->WaitUntil(deadline);
    if (finished && rules.deadlineWins && Clock::now() >= deadline) finished = false;
  }
  if (!finished) {
    network.Abandon(state);
    return std::nullopt;
  }
  return state->TakeResult();
}

}  // namespace pelgrane::net
