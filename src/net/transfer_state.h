#pragma once
// The meeting point of a waiting caller and the network thread for one transfer. The network
// thread owns every buffer of the exchange and hands over a finished result here; once the
// caller has abandoned the transfer, nothing is handed over any more.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "net/transfer.h"

namespace pelgrane::net {

class TransferState {
 public:
  using Clock = std::chrono::steady_clock;

  // Caller side.
  bool Finished() const;
  // Blocks until the transfer has finished or `deadline` has passed; true when finished.
  bool WaitUntil(Clock::time_point deadline);
  // `wake` is called once, from the network thread, when the transfer finishes (at once when it
  // already has). It is never called after ClearWake has returned.
  void SetWake(std::function<void()> wake);
  void ClearWake();
  // Only after Finished() returned true.
  TransferResult TakeResult();
  // The caller gives up: a result that arrives later is dropped.
  void Abandon();

  // Network side: stores the result unless the caller has abandoned the transfer.
  void Finish(TransferResult result);
  bool Abandoned() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable finishedCv_;
  bool finished_ = false;
  bool abandoned_ = false;
  TransferResult result_;
  std::function<void()> wake_;
};

}  // namespace pelgrane::net
