#include "world/test_world.h"

#include <gtest/gtest.h>

namespace pelgrane::world {
namespace {

TEST(TestWorld, Starts) {
  TestWorld world(PELGRANE_FIXTURES);
  EXPECT_GT(world.HttpPort(), 0);
}

}  // namespace
}  // namespace pelgrane::world
