#pragma once
// Every request an item stage makes goes through the run's gate first: a paused worker sends
// nothing until it is resumed, and a stopped one sends nothing at all. The engine wraps its
// fetchers once, so every stage (and every stage still to come) gets this without asking.
// A worker must never wait at the pause gate while it holds engineLock; a stage that makes a
// request under that lock takes it through EngineLockHold, and its requests pass only the
// stop check.
#include <functional>
#include <mutex>

#include "item/item_fetchers.h"

namespace pelgrane::engine {

// Fetchers that call `gate` before each request and fail (empty bytes, no request) when it
// answers false. Fetchers missing from `inner` stay missing; bindStopFlag is passed on.
ItemFetchers GatedFetchers(const ItemFetchers& inner, std::function<bool()> gate);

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
