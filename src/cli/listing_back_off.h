#pragma once
// How the command line rides out a block while it reads a listing: the same growing waits and
// the same number of tries as a run's BlockWatch, then the listing is given up so that no
// silently short job list is run.
#include <atomic>
#include <functional>
#include <string>

#include "engine/blocking_settings.h"

namespace pelgrane::cli {

class ListingBackOff {
 public:
  // `say` writes a console line (UTF-8); `interrupted` (Ctrl-C) ends a wait and the listing.
  ListingBackOff(engine::BlockRetry retry, const std::atomic<bool>& interrupted,
                 std::function<void(const std::string&)> say);

  // The collection's wait for the `attempt`-th block in a row of one page: true after the wait.
  bool Wait(const std::string& host, int attempt);

  // The host the listing was given up for; empty while it was not.
  const std::string& GivenUpHost() const { return givenUpHost_; }

 private:
  engine::BlockRetry retry_;
  const std::atomic<bool>& interrupted_;
  std::function<void(const std::string&)> say_;
  std::string givenUpHost_;
};

}  // namespace pelgrane::cli
