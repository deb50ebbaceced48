#pragma once
// Polite pacing per host: a least interval between the starts of two requests to the same
// host (off unless set), and a slow-down after the host blocked us that starts at a few seconds
// and halves after every so many clean answers until it is gone. With neither in force the
// calls return at once without a lock, so a run without pacing pays nothing for it.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/pacing_settings.h"

namespace pelgrane::engine {

class HostPacing {
 public:
  using Clock = std::chrono::steady_clock;

  explicit HostPacing(PacingSettings settings = {});

  // Takes the address's host's next slot: the time the request may start (`now` when unpaced).
  Clock::time_point ReserveSlot(std::string_view address, Clock::time_point now);
  // The host blocked a request: its slow-down starts (or doubles, up to a minute).
  void NoteBlock(std::string_view address);
  // The host answered without a block: a step towards the end of its slow-down.
  void NoteCleanAnswer(std::string_view address);
  // The interval in force for the address's host.
  std::chrono::milliseconds IntervalFor(std::string_view address) const;
  // Forgets every slow-down (a new run).
  void Reset();

 private:
  struct HostState {
    Clock::time_point nextSlot{};
    std::chrono::milliseconds slowdown{0};
    int cleanAnswers = 0;
  };
  void UpdateActive();  // under mutex_

  PacingSettings settings_;
  std::atomic<bool> active_{false};  // a least interval is set, or some host is slowed down
  mutable std::mutex mutex_;
  std::map<std::string, HostState, std::less<>> hosts_;
};

}  // namespace pelgrane::engine
