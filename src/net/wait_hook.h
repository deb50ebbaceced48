#pragma once
// How a thread waits for its requests. A front end installs a wait hook for its thread (the
// desktop window runs its event loop there, so a page fetch started from a button keeps the
// window alive); without one the thread blocks plainly. A worker installs a cancel flag so that
// an engine stop ends its requests in flight within a fraction of a second.
#include <atomic>
#include <chrono>
#include <functional>

namespace pelgrane::net {

// The transfer a hook is waiting for.
class PendingWait {
 public:
  virtual ~PendingWait() = default;
  virtual bool Finished() const = 0;
  // `wake` is called once, on the network thread, when the transfer ends (at once when it
  // already has); it should only post a wake-up to the waiting thread. It is dropped when the
  // hook returns and never called after that.
  virtual void NotifyOnFinish(std::function<void()> wake) = 0;
};

// Returns when the transfer has finished or `deadline` has passed. It may return earlier
// (after handling some events): the engine then decides and calls it again if need be.
using WaitHook = std::function<void(PendingWait& pending, std::chrono::steady_clock::time_point deadline)>;

// Installs `hook` for the calling thread (an empty function removes it); returns the previous one.
WaitHook SetThreadWaitHook(WaitHook hook);

class ScopedWaitHook {
 public:
  explicit ScopedWaitHook(WaitHook hook) : previous_(SetThreadWaitHook(std::move(hook))) {}
  ~ScopedWaitHook() { SetThreadWaitHook(std::move(previous_)); }
  ScopedWaitHook(const ScopedWaitHook&) = delete;
  ScopedWaitHook& operator=(const ScopedWaitHook&) = delete;

 private:
  WaitHook previous_;
};

// Requests made on the calling thread end (as failed) soon after `*flag` becomes true.
// The flag must outlive the requests; nullptr removes it. Returns the previous flag.
const std::atomic<bool>* SetThreadCancelFlag(const std::atomic<bool>* flag);

class ScopedCancelFlag {
 public:
  explicit ScopedCancelFlag(const std::atomic<bool>* flag) : previous_(SetThreadCancelFlag(flag)) {}
  ~ScopedCancelFlag() { SetThreadCancelFlag(previous_); }
  ScopedCancelFlag(const ScopedCancelFlag&) = delete;
  ScopedCancelFlag& operator=(const ScopedCancelFlag&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

}  // namespace pelgrane::net
