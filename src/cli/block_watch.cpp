/*
 * Decides after each reported block whether to pause and resume or to stop the run. The Note calls
 * and Interrupt set flags under the mutex, and the Watch loop acts on them. Watch releases the
 * mutex around its callbacks, so these may call back into the object.
 */
#include "cli/block_watch.h"

#include <algorithm>
#include <cstdio>

namespace pelgrane::cli {

std::string WaitSecondsText(std::chrono::milliseconds wait) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(wait.count()) / 1000.0);
  return text;
}

BlockWatch::BlockWatch(engine::BlockRetry retry) : retry_(retry) {}

void BlockWatch::NoteBlocked(const std::string& host) {
  std::lock_guard lock(mutex_);
  blockPending_ = true;
  host_ = host;
  changed_.notify_all();
}

void BlockWatch::NoteItemFinished() {
  std::lock_guard lock(mutex_);
  // Nobody is woken: Watch looks at this flag only when the next block arrives.
  itemFinished_ = true;
}

void BlockWatch::NoteRunEnded() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void BlockWatch::Interrupt() {
  std::lock_guard lock(mutex_);
  interrupted_ = true;
  changed_.notify_all();
}

void BlockWatch::Watch(const std::function<void()>& resume, const std::function<void()>& stopAndWrite,
                       const std::function<void(const std::string&)>& say) {
  std::unique_lock lock(mutex_);
  std::chrono::milliseconds wait = retry_.firstWait;
  int tries = 0;
  bool stopping = false;
  for (;;) {
    changed_.wait(lock, [this] { return ended_ || blockPending_; });
    if (ended_) return;
    // Cleared before acting, so a block reported during a callback stays pending for the next
    // round.
    blockPending_ = false;
    if (stopping || interrupted_) continue;  // the stop under way ends the run
    if (itemFinished_) {
      // The host let work through since the last wait: this is a new block, not the same one.
      tries = 0;
      wait = retry_.firstWait;
    }
    // Copied under the lock, since NoteBlocked may change host_ once it is released.
    const std::string host = host_;
    if (tries >= retry_.tries) {
      stopping = true;
      lock.unlock();
      say("blocked by " + host + " " + std::to_string(tries) +
          " times in a row: stopping the run and writing the finished items");
      stopAndWrite();
      lock.lock();
      // Watch returns only after NoteRunEnded, so it goes back to waiting.
      continue;
    }
    ++tries;
    lock.unlock();
    say("blocked by " + host + ": waiting " + WaitSecondsText(wait) + " s before try " + std::to_string(tries) +
        " of " + std::to_string(retry_.tries));
    lock.lock();
    changed_.wait_for(lock, wait, [this] { return ended_ || interrupted_; });
    if (ended_) return;
    if (interrupted_) continue;
    // With a first wait of 30 s and a longest of 100 s, the waits run 30, 60, 100, 100.
    wait = std::min(wait * 2, retry_.longestWait);
    // Cleared before resuming, so only items finished after this point restart the count.
    itemFinished_ = false;
    lock.unlock();
    resume();
    lock.lock();
  }
}

}  // namespace pelgrane::cli
