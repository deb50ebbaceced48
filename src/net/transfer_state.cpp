/*
 * One mutex guards both flags, the result and the wake callback, so Finish and Abandon cannot
 * overlap: if Abandon locks first, the late result is dropped, otherwise it is stored for
 * TakeResult.
 */
#include "net/transfer_state.h"

#include <utility>

namespace pelgrane::net {

bool TransferState::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool TransferState::WaitUntil(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return finishedCv_.wait_until(lock, deadline, [this] { return finished_; });
}

void TransferState::SetWake(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  if (finished_) {
    // Finish has already run and will not call this one, so it runs here, on the calling thread
    // with the mutex held; it must not call back into this object.
    if (wake) wake();
    return;
  }
  wake_ = std::move(wake);
}

void TransferState::ClearWake() {
  std::lock_guard lock(mutex_);
  wake_ = nullptr;
}

TransferResult TransferState::TakeResult() {
  std::lock_guard lock(mutex_);
  return std::move(result_);
}

void TransferState::Abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = true;
  wake_ = nullptr;
}

bool TransferState::Abandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

void TransferState::Finish(TransferResult result) {
  std::lock_guard lock(mutex_);
  if (abandoned_ || finished_) return;
  result_ = std::move(result);
  finished_ = true;
  // Called under the lock so that ClearWake, once returned, guarantees no call is in progress.
  if (wake_) {
    wake_();
    wake_ = nullptr;
  }
  finishedCv_.notify_all();
}

}  // namespace pelgrane::net
