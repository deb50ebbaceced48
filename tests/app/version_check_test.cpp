/*
 * Checks how a version text becomes one number and when a delivered version leads to the upgrade
 * notice. The program's own number comes from its caption, and CheckLatestVersion compares the
 * delivered value with it.
 */
#include "app/version_check.h"

#include <gtest/gtest.h>

#include "app_test_support.h"

namespace pelgrane::app {
namespace {

TEST(VersionCheck, ProgramNumberComesFromTheCaption) {
  EXPECT_EQ(VersionNumberOf(kProgramCaption), 358);
  // The dots vanish and the digits join, so 10.2.1 gives 1021. A text without a version gives 0.
  EXPECT_EQ(VersionNumberOf("Pelgrane V10.2.1"), 1021);
  EXPECT_EQ(VersionNumberOf("no version"), 0);
}

TEST(VersionCheck, OnlyAHigherDeliveredNumberBringsTheMessage) {
  const Notice upgrade{testing::G("提示"), testing::G("版本已升级，工具开始页右侧有下载链接！")};
  struct Case {
    const char* latest;
    bool notice;
  };
  // The delivered value is read like the program's own version: dots removed, one leading
  // "V" dropped ("3.6" reads as 36, lower than 358).
  const Case cases[] = {{"359", true},    {" 400 ", true}, {"358", false},    {"300", false},     {"", false},
                        {"3.59", true},   {"V3.59", true}, {"v3.59", true},   {" V3.5.9 ", true}, {"3.58", false},
                        {"V3.58", false}, {"3.6", false},  {"VV3.59", false}, {"V", false},       {"3.59V", false},
                        {"abc", false},   {"-1", false}};
  for (const Case& c : cases) {
    const auto notice = CheckLatestVersion(c.latest);
    EXPECT_EQ(notice.has_value(), c.notice) << c.latest;
    if (notice) {
      EXPECT_EQ(*notice, upgrade);
    }
  }
}

}  // namespace
}  // namespace pelgrane::app
