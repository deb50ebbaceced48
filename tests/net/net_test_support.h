#pragma once
// Shared pieces of the network tests: one loopback world per test process, a clean cookie
// store and request record for every test, and helpers to read what the server received.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "world/test_world.h"

namespace pelgrane::net::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

world::TestWorld& World();

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::string Http(const std::string& path) { return "http://" + World().HttpHost() + path; }
  static std::string Https(const std::string& path) { return "https://" + World().HttpsHost() + path; }
  // The only request the world received since the test began; fails the test when there were others.
  static world::RecordedRequest OnlyRequest();
  // A route answering `body` with the given extra header lines.
  static void Serve(const std::string& method, const std::string& path, std::string body, HeaderList headers = {},
                    int status = 200);
};

// Headers as received, without the Host line (its port changes from run to run).
HeaderList HeadersWithoutHost(const world::RecordedRequest& request);

// Runs `call` and returns how long it took.
template <typename F>
std::chrono::milliseconds Timed(F&& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Room for a loaded machine (and ThreadSanitizer) between a deadline and the call's return.
inline constexpr std::chrono::milliseconds kDeadlineMargin{1500};

// The value of a whole header line such as "Accept: …\r\n".
inline std::string HeaderLineValue(const std::string& line) {
  const std::size_t colon = line.find(": ");
  const std::size_t end = line.rfind("\r\n");
  return line.substr(colon + 2, end - colon - 2);
}

}  // namespace pelgrane::net::testing
