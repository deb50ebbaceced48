// The pelgrane-world program ended the way Windows ends a program without a console to signal:
// it answers until then, and a forced end leaves the certificate folder behind, which the test
// removes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "world/test_client.h"
#include "world/test_world.h"

namespace pelgrane::world {
namespace {

using testing::ReadFile;

const std::string kFixtures = PELGRANE_FIXTURES;

TEST(WorldProgram, ServesFixturesUntilTerminated) {
  pelgrane::testing::ChildProcess world(PELGRANE_WORLD_EXE, {"--port", "0", "--fixtures", kFixtures});
  ASSERT_TRUE(world.started());
  int httpPort = 0;
  std::string ca;
  std::string line;
  for (int i = 0; i < 3 && world.ReadLine(line); ++i) {
    std::sscanf(line.c_str(), "http 127.0.0.1:%d", &httpPort);
    if (line.rfind("ca ", 0) == 0) ca = line.substr(3);
  }
  ASSERT_GT(httpPort, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(ca)) << ca;
  httplib::Client client("127.0.0.1", httpPort);
  const httplib::Result res = client.Get("/world/page.html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, ReadFile(kFixtures + "/world/page.html"));
  world.Terminate();
  EXPECT_EQ(world.Wait(), pelgrane::testing::ChildProcess::kTerminatedCode);
  EXPECT_FALSE(httplib::Client("127.0.0.1", httpPort).Get("/world/page.html")) << "the port still answers";
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(ca).parent_path(), ignored);
}

}  // namespace
}  // namespace pelgrane::world
