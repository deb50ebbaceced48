#pragma once
// Every request an item stage makes goes through the run's gate first: a paused worker sends
// nothing until it is resumed, and a stopped one sends nothing at all. The engine wraps its
// fetchers once, so every stage (and every stage still to come) gets this without asking.
// A worker must never wait at the pause gate while it holds engineLock; a stage that makes a
// request under that lock takes it through EngineLockHold, and its requests pass only the
// stop check. A blocked answer under the lock is no answer either: the lock is let go while
// the request waits for the run to go on, and taken again to send it.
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
  // After: true when the answer was a block; it is never handed on, the request is sent again
  // once `before` lets it (and not at all when it refuses). Pictures (comGet, pictureGet) are
  // never judged: a picture host's refusal is the picture's own failure.
  std::function<bool(const std::string& address, std::string_view body, const AnswerFacts& facts)> blocked;
};

// Fetchers that pass `guard.before` before each request and fail (empty bytes, no request)
// when it answers false, and send a blocked request again. Fetchers missing from `inner` stay
// missing, but for pictureGet, which is serviceGet unjudged when `inner` has none of its own;
// bindStopFlag and lastAnswer are passed on.
ItemFetchers GatedFetchers(const ItemFetchers& inner, RequestGuard guard);

// Holds engineLock like std::lock_guard and marks the thread as holding it meanwhile.
// The gated fetchers let it go while a blocked request waits for the run to go on.
class EngineLockHold {
 public:
  explicit EngineLockHold(std::mutex& engineLock);
  ~EngineLockHold();
  EngineLockHold(const EngineLockHold&) = delete;
  EngineLockHold& operator=(const EngineLockHold&) = delete;

  // Runs `wait` with the lock let go (and the thread not marked), then takes it again.
  bool LetGoWhile(const std::function<bool()>& wait);

 private:
  std::unique_lock<std::mutex> lock_;
  EngineLockHold* outer_;
};

// True while the calling thread holds engineLock through an EngineLockHold.
bool ThreadHoldsEngineLock();

// Runs `wait` with the calling thread's EngineLockHold let go meanwhile (without one, just runs it).
bool LetGoEngineLockWhile(const std::function<bool()>& wait);

}  // namespace pelgrane::engine
