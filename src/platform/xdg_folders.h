#pragma once
// The XDG base-directory and user-directory rules, as plain functions of the environment values
// so that they can be checked on any system. POSIX takes its folders from them.
#include <filesystem>
#include <string>

namespace pelgrane::platform {

// The environment values the program folder is derived from; empty means "not set".
struct FolderEnvironment {
  std::string pelgraneHome;  // PELGRANE_HOME
  std::string xdgDataHome;   // XDG_DATA_HOME
  std::string home;          // HOME
};

// $PELGRANE_HOME when set, else $XDG_DATA_HOME/pelgrane, else ~/.local/share/pelgrane.
// A relative XDG_DATA_HOME is ignored, as the XDG base-directory rules require.
std::filesystem::path ProgramFolderFrom(const FolderEnvironment& environment);

// The same values, read from this process's environment.
FolderEnvironment CurrentFolderEnvironment();

// The XDG desktop directory: XDG_DESKTOP_DIR from user-dirs.dirs (in $XDG_CONFIG_HOME, else
// ~/.config), else $HOME/Desktop.
std::filesystem::path DesktopFolderFrom(const std::string& home, const std::string& xdgConfigHome);

// An environment value, empty when not set.
std::string EnvironmentValue(const char* name);

}  // namespace pelgrane::platform
