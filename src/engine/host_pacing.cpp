/*
 * Keeps one record per host of when its next request may start and how far it is slowed down.
 * ReserveSlot only books a time and returns it, so waiting until then is left to the caller;
 * NoteBlock and NoteCleanAnswer then lengthen or shorten the interval that later slots use. The
 * records are shared under mutex_, while active_ lets ReserveSlot and NoteCleanAnswer return
 * before they work out a host or take the lock.
 */
#include "engine/host_pacing.h"

#include <algorithm>

#include "engine/block_detection.h"

namespace pelgrane::engine {

namespace {

constexpr std::chrono::milliseconds kLongestSlowdown{60000};
// A slow-down halved below this is over: a few milliseconds between requests change nothing.
constexpr std::chrono::milliseconds kShortestSlowdown{100};

}  // namespace

HostPacing::HostPacing(PacingSettings settings) : settings_(settings) {
  active_ = settings_.minimumInterval.count() > 0;
}

HostPacing::Clock::time_point HostPacing::ReserveSlot(std::string_view address, Clock::time_point now) {
  if (!active_.load(std::memory_order_relaxed)) return now;
  const std::string host = HostOf(address);
  std::lock_guard lock(mutex_);
  HostState& state = hosts_[host];
  const std::chrono::milliseconds interval = std::max(settings_.minimumInterval, state.slowdown);
  const Clock::time_point slot = std::max(now, state.nextSlot);
  // Booked from the slot, not from now: with a 500 ms interval, three calls at time 0 get 0, 500
  // and 1000 ms.
  state.nextSlot = slot + interval;
  return slot;
}

void HostPacing::NoteBlock(std::string_view address) {
  if (settings_.slowdownStart.count() <= 0) return;
  const std::string host = HostOf(address);
  std::lock_guard lock(mutex_);
  HostState& state = hosts_[host];
  // From 3000 ms repeated blocks give 6000, 12000, 24000, 48000, then 60000. A start above a
  // minute is its own ceiling, so doubling never shortens it.
  state.slowdown = state.slowdown.count() == 0
                       ? settings_.slowdownStart
                       : std::min(state.slowdown * 2, std::max(kLongestSlowdown, settings_.slowdownStart));
  state.cleanAnswers = 0;
  UpdateActive();
}

void HostPacing::NoteCleanAnswer(std::string_view address) {
  if (!active_.load(std::memory_order_relaxed)) return;
  const std::string host = HostOf(address);
  std::lock_guard lock(mutex_);
  const auto found = hosts_.find(host);
  if (found == hosts_.end() || found->second.slowdown.count() == 0) return;
  HostState& state = found->second;
  if (++state.cleanAnswers < std::max(1, settings_.cleanAnswersPerHalving)) return;
  state.cleanAnswers = 0;
  // From 3000 ms the halvings give 1500, 750, 375, 187 and 93, and 93 counts as over: six
  // halvings, or 60 clean answers at ten each.
  state.slowdown /= 2;
  if (state.slowdown < kShortestSlowdown) state.slowdown = std::chrono::milliseconds(0);
  UpdateActive();
}

std::chrono::milliseconds HostPacing::IntervalFor(std::string_view address) const {
  std::lock_guard lock(mutex_);
  const auto found = hosts_.find(HostOf(address));
  const std::chrono::milliseconds slowdown =
      found != hosts_.end() ? found->second.slowdown : std::chrono::milliseconds(0);
  return std::max(settings_.minimumInterval, slowdown);
}

void HostPacing::Reset() {
  std::lock_guard lock(mutex_);
  hosts_.clear();
  UpdateActive();
}

void HostPacing::UpdateActive() {
  bool active = settings_.minimumInterval.count() > 0;
  for (const auto& [host, state] : hosts_) active = active || state.slowdown.count() > 0;
  active_ = active;
}

}  // namespace pelgrane::engine
