/*
 * Checks how DesktopFolderFrom picks the desktop folder: from user-dirs.dirs in the configuration
 * folder, or else Desktop below the home folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/xdg_folders.h"

namespace pelgrane::platform {
namespace {

TEST(DesktopFolderTest, FromUserDirsElseHomeDesktop) {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("pelgrane-desktop-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / ".config");
  EXPECT_EQ(DesktopFolderFrom(home.string(), ""), home / "Desktop");
  { std::ofstream(home / ".config" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n"; }
  EXPECT_EQ(DesktopFolderFrom(home.string(), ""), home / "桌面");
  // A relative XDG_CONFIG_HOME is ignored; an absolute one is used.
  EXPECT_EQ(DesktopFolderFrom(home.string(), "relative"), home / "桌面");
  // Nothing is created at elsewhere, so it holds no user-dirs.dirs and the result falls back to
  // Desktop, although .config still names another folder.
  EXPECT_EQ(DesktopFolderFrom(home.string(), (home / "elsewhere").string()), home / "Desktop");
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace pelgrane::platform
