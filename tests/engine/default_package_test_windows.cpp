#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/default_package.h"
#include "platform/folders.h"
#include "platform/utf8_path.h"

namespace pelgrane::engine {
namespace {

// Windows: the user's known Desktop folder, an existing absolute folder, holds the default
// package folder.
TEST(DefaultPackageTest, DesktopIsTheUsersKnownDesktopFolder) {
  const std::filesystem::path desktop = platform::DesktopFolder();
  ASSERT_TRUE(desktop.is_absolute()) << desktop;
  EXPECT_TRUE(std::filesystem::is_directory(desktop)) << desktop;
  EXPECT_EQ(desktop.filename(), "Desktop");
  const PackageLocation location = DefaultPackageLocation(desktop, std::chrono::system_clock::now());
  EXPECT_EQ(location.packageFolder, platform::Utf8FromPath(desktop) + "/Korvel生成数据包/");
}

}  // namespace
}  // namespace pelgrane::engine
