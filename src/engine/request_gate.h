#pragma once
// Every request an item stage makes goes through the run's gate first: a paused worker sends
// nothing until it is resumed, and a stopped one sends nothing at all. The engine wraps its
// fetchers once, so every stage (and every stage still to come) gets this without asking.
// A worker must never wait at the pause gate while it holds engineLock; a stage that makes a
// request under that lock takes it through EngineLockHold, and its requests pass only the
// stop check.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "item/item_fetchers.h"

namespace pelgrane::engine {

// What the run does around each request.
struct RequestGuard {
  // Before: the pause gate, the stop check and the host's pacing; false sends nothing.
  std::function<bool(const std::string& address)> before;
  // After: true when the answer was a block, the run has paused, and the request is to be sent
  // again once `before` lets it. Pictures are never judged: a picture host's refusal is the
  // picture's own failure.
  std::function<bool(const std::string& address, std::string_view body, const AnswerFacts& facts)> blocked;
};

// Fetchers that pass `guard.before` before each request and fail (empty bytes, no request)
// when it answers false, and send a blocked request again. Fetchers missing from `inner` stay
// missing; bindStopFlag and lastAnswer are passed on.
ItemFetchers GatedFetchers(const ItemFetchers& inner, RequestGuard guard);

// Holds engineLock like std::lock_guard and marks the thread as holding it meanwhile.
class EngineLockHold {
 public:
  explicit EngineLockHold(std::mutex& engineLock);
  ~EngineLockHold();
  EngineLockHold(const EngineLockHold&) = delete;
  EngineLockHold& operator=(const EngineLockHold&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

// True while the calling thread holds engineLock through an EngineLockHold.
bool ThreadHoldsEngineLock();

}  // namespace pelgrane::engine
