#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folders.h"

namespace pelgrane::platform {
namespace {

// Windows: the user's known Desktop folder, an existing absolute folder, holds the default
// package folder.
TEST(DesktopFolderTest, IsTheUsersKnownDesktopFolder) {
  const std::filesystem::path desktop = DesktopFolder();
  ASSERT_TRUE(desktop.is_absolute()) << desktop;
  EXPECT_TRUE(std::filesystem::is_directory(desktop)) << desktop;
  EXPECT_EQ(desktop.filename(), "Desktop");
}

}  // namespace
}  // namespace pelgrane::platform
