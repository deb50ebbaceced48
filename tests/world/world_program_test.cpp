// The pelgrane-world program's command line.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"

namespace pelgrane::world {
namespace {

TEST(WorldProgram, RejectsMissingOptions) {
  pelgrane::testing::ChildProcess world(PELGRANE_WORLD_EXE, {"--port", "0"});
  ASSERT_TRUE(world.started());
  EXPECT_EQ(world.Wait(), 2);
}

}  // namespace
}  // namespace pelgrane::world
