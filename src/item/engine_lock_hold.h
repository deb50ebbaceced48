#pragma once
// The engine's shared lock as a stage holds it: like std::lock_guard, and the thread is marked
// as holding it meanwhile. A worker must never wait at the run's pause gate while it holds the
// lock, so the gate asks ThreadHoldsEngineLock; a request that must wait under the lock (a
// blocked answer) lets the lock go for the wait through LetGoEngineLockWhile.
#include <functional>
#include <mutex>

namespace pelgrane::item {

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

}  // namespace pelgrane::item
