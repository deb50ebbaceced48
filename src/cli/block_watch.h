#pragma once
// How the command line, with nobody there to log in, rides out a block: it waits, lets the run
// send the blocked request again, waits twice as long after the next block (up to the longest
// wait), and after the allowed number of tries without an item finishing in between it stops
// the run the way "停止" answered "是" does: what is finished is written, the rest stays.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "engine/blocking_settings.h"

namespace pelgrane::cli {

// A wait as the console shows it, in seconds ("0.05", "30").
std::string WaitSecondsText(std::chrono::milliseconds wait);

class BlockWatch {
 public:
  explicit BlockWatch(engine::BlockRetry retry);

  // From the engine's hooks (worker threads); none of them waits.
  void NoteBlocked(const std::string& host);
  void NoteItemFinished();
  void NoteRunEnded();
  // Ctrl-C: a wait ends at once; the stop itself is the interrupt's.
  void Interrupt();

  // On the session's thread until the run has ended: `resume` after each wait, `stopAndWrite`
  // once the tries are used up, `say` for the console (UTF-8).
  void Watch(const std::function<void()>& resume, const std::function<void()>& stopAndWrite,
             const std::function<void(const std::string&)>& say);

 private:
  engine::BlockRetry retry_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool blockPending_ = false;
  bool itemFinished_ = false;  // since the last resume
  bool ended_ = false;
  bool interrupted_ = false;
  std::string host_;
};

}  // namespace pelgrane::cli
