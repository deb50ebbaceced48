/*
 * Checks which of three folders ProgramFolderFrom picks. They are passed in as values, so no
 * variable of the process is touched: the first is used as it stands, the second, if absolute,
 * gains "pelgrane", the third ".local/share/pelgrane".
 */
#include "platform/xdg_folders.h"

#include <gtest/gtest.h>

namespace pelgrane::platform {
namespace {

struct FolderCase {
  const char* name;
  FolderEnvironment environment;
  const char* expected;
};

TEST(ProgramFolder, FollowsHomeThenXdgDataThenDefault) {
  const FolderCase cases[] = {
      {"home wins", {"/opt/pel", "/data", "/home/u"}, "/opt/pel"},
      {"xdg data home", {"", "/data", "/home/u"}, "/data/pelgrane"},
      {"relative xdg ignored", {"", "data", "/home/u"}, "/home/u/.local/share/pelgrane"},
      {"default", {"", "", "/home/u"}, "/home/u/.local/share/pelgrane"},
  };
  for (const FolderCase& c : cases)
    EXPECT_EQ(ProgramFolderFrom(c.environment), std::filesystem::path(c.expected)) << c.name;
}

}  // namespace
}  // namespace pelgrane::platform
