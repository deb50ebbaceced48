/*
 * Decides whether a blocked listing page may be asked for again, sleeping on the calling thread
 * before it says yes. Wait returns false in two cases: an interrupt, or more blocks in a row than
 * the tries allow. Only the second sets givenUpHost_, which lets a caller tell them apart.
 */
#include "cli/listing_back_off.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "cli/block_watch.h"

namespace pelgrane::cli {

ListingBackOff::ListingBackOff(engine::BlockRetry retry, const std::atomic<bool>& interrupted,
                               std::function<void(const std::string&)> say)
    : retry_(retry), interrupted_(interrupted), say_(std::move(say)) {}

bool ListingBackOff::Wait(const std::string& host, int attempt) {
  if (interrupted_) return false;
  // With 3 tries, blocks 1 to 3 are waited out and the 4th ends the listing.
  if (attempt > retry_.tries) {
    givenUpHost_ = host;
    say_("blocked by " + host + " " + std::to_string(attempt - 1) +
         " times in a row while reading the listing: giving it up, nothing run");
    return false;
  }
  std::chrono::milliseconds wait = retry_.firstWait;
  // Doubles once per earlier attempt, then caps: a first wait of 10 s and a longest of 60 s give
  // 10, 20, 40 and 60 s for attempts 1 to 4.
  for (int doubled = 1; doubled < attempt && wait < retry_.longestWait; ++doubled) wait *= 2;
  wait = std::min(wait, retry_.longestWait);
  say_("blocked by " + host + ": waiting " + WaitSecondsText(wait) + " s before try " + std::to_string(attempt) +
       " of " + std::to_string(retry_.tries));
  // In short steps, so that Ctrl-C ends the wait at once.
  const auto until = std::chrono::steady_clock::now() + wait;
  while (!interrupted_ && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - std::chrono::steady_clock::now(),
                                                                              std::chrono::milliseconds(50)));
  }
  return !interrupted_;
}

}  // namespace pelgrane::cli
