#pragma once
// Running one transfer for a calling thread: hand it to the network thread, wait with the
// engine's deadline rules, and abandon it when the deadline wins.
#include <chrono>
#include <optional>

#include "net/transfer.h"

namespace pelgrane::net {

struct WaitRules {
  std::chrono::milliseconds deadline{0};  // counted from the hand-over
  bool useHook = false;                   // wait through the thread's wait hook when there is one
  // Once the deadline has passed the wait counts as missed even if the transfer has just ended.
  bool deadlineWins = false;
};

// The result, or nothing when the deadline was missed (the transfer is then already dropped,
// its connection closed). A transfer of a thread whose cancel flag is set ends as Cancelled.
std::optional<TransferResult> RunTransfer(TransferSpec transfer, const WaitRules& rules);

// The calling thread's cancel flag, for the specs the engines build.
const std::atomic<bool>* ThreadCancelFlag();

}  // namespace pelgrane::net
