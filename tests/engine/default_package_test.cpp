/*
 * Turns fixed local times into clock values and checks the number derived from them, then the
 * package path, folder and base name built around that number. Input and number both follow local
 * time, so the expected values do not depend on the machine's time zone.
 */
#include "engine/default_package.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/clock.h"
#include "platform/folders.h"
#include "platform/utf8_path.h"
#include "text/charset.h"

namespace pelgrane::engine {
namespace {

TEST(DefaultPackageTest, TimeNumberCountsFromEightOClockLocalTime) {
  const struct {
    app::LocalDateTime local;
    long long number;
  } cases[] = {
      {{1970, 1, 1, 8, 0, 0}, 0},
      {{1970, 1, 2, 8, 0, 1}, 86401},
      {{2016, 2, 18, 9, 5, 7}, 1455757507},
  };
  // Third case: 2016-02-18 is 16849 days after 1970-01-01, and 9:05:07 is 3907 seconds past eight,
  // so 16849 * 86400 + 3907 = 1455757507.
  for (const auto& c : cases) {
    EXPECT_EQ(PackageTimeNumber(app::FromLocalDateTime(c.local)), c.number) << c.number;
  }
}

TEST(DefaultPackageTest, LocationOnTheDesktop) {
  const auto when = app::FromLocalDateTime({2016, 2, 18, 9, 5, 7});
  const PackageLocation location = DefaultPackageLocation("/home/u/Desktop", when);
  EXPECT_EQ(location.packagePath, "/home/u/Desktop/Korvel生成数据包/csv1455757507.csv");
  EXPECT_EQ(location.packageFolder, "/home/u/Desktop/Korvel生成数据包/");
  EXPECT_EQ(location.packageBaseName, "csv1455757507");
  EXPECT_EQ(text::GbkToUtf8(SavePathHintText()), "点‘更改’可设置数据包保存位置，如不设置，默认保存在桌面！");
}

// The system's own desktop folder (the known Desktop folder on Windows) holds the package folder.
TEST(DefaultPackageTest, LocationInThisSystemsDesktopFolder) {
  const std::filesystem::path desktop = platform::DesktopFolder();
  // The current time goes into the file name, so just the folder is compared.
  const PackageLocation location = DefaultPackageLocation(desktop, std::chrono::system_clock::now());
  EXPECT_EQ(location.packageFolder, platform::Utf8FromPath(desktop) + "/Korvel生成数据包/");
}

}  // namespace
}  // namespace pelgrane::engine
