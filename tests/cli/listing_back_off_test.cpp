// The command line's waits while a listing page stays blocked: doubling up to the longest wait,
// one per allowed try, then the listing is given up; Ctrl-C ends it without giving up.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "cli/listing_back_off.h"

namespace pelgrane::cli {
namespace {

using namespace std::chrono_literals;

TEST(ListingBackOff, WaitsDoubleUpToTheLongestThenTheListingIsGivenUp) {
  std::atomic<bool> interrupted{false};
  std::vector<std::string> said;
  ListingBackOff backOff(engine::BlockRetry{1ms, 4ms, 4}, interrupted,
                         [&](const std::string& line) { said.push_back(line); });
  const struct {
    int attempt;
    bool waited;
    std::string said;
  } steps[] = {
      {1, true, "blocked by h.test: waiting 0.001 s before try 1 of 4"},
      {2, true, "blocked by h.test: waiting 0.002 s before try 2 of 4"},
      {3, true, "blocked by h.test: waiting 0.004 s before try 3 of 4"},
      {4, true, "blocked by h.test: waiting 0.004 s before try 4 of 4"},
      {5, false, "blocked by h.test 4 times in a row while reading the listing: giving it up, nothing run"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(backOff.GivenUpHost(), "") << step.attempt;
    EXPECT_EQ(backOff.Wait("h.test", step.attempt), step.waited) << step.attempt;
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), step.said) << step.attempt;
  }
  EXPECT_EQ(backOff.GivenUpHost(), "h.test");
  EXPECT_EQ(said.size(), 5u);

  std::vector<std::string> afterInterrupt;
  interrupted = true;
  ListingBackOff stopped(engine::BlockRetry{1ms, 4ms, 4}, interrupted,
                         [&](const std::string& line) { afterInterrupt.push_back(line); });
  EXPECT_FALSE(stopped.Wait("h.test", 1));
  EXPECT_EQ(stopped.GivenUpHost(), "") << "Ctrl-C is no block given up on";
  EXPECT_TRUE(afterInterrupt.empty());
}

}  // namespace
}  // namespace pelgrane::cli
