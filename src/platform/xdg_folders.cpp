/*
 * Derives the program folder and the desktop folder from environment values passed in as
 * arguments; only EnvironmentValue reads the process's environment. The results are just paths:
 * nothing here creates a folder or checks that it exists.
 */
#include "platform/xdg_folders.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace pelgrane::platform {

std::string EnvironmentValue(const char* name) {
  // getenv gives null for an unset name, which std::string must not be built from.
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::filesystem::path ProgramFolderFrom(const FolderEnvironment& environment) {
  // Taken as it stands, even when relative, unlike XDG_DATA_HOME.
  if (!environment.pelgraneHome.empty()) return std::filesystem::path(environment.pelgraneHome);
  std::filesystem::path dataHome(environment.xdgDataHome);
  if (environment.xdgDataHome.empty() || dataHome.is_relative())
    dataHome = std::filesystem::path(environment.home) / ".local" / "share";
  return dataHome / "pelgrane";
}

FolderEnvironment CurrentFolderEnvironment() {
  return {EnvironmentValue("PELGRANE_HOME"), EnvironmentValue("XDG_DATA_HOME"), EnvironmentValue("HOME")};
}

namespace {

// XDG_DESKTOP_DIR="$HOME/…" or an absolute path, as xdg-user-dirs writes it.
std::filesystem::path DesktopFromUserDirs(const std::filesystem::path& file, const std::string& home) {
  // If the file cannot be opened, the first getline fails and the result is an empty path.
  std::ifstream in(file);
  std::string line;
  const std::string_view key = "XDG_DESKTOP_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.rfind("$HOME", 0) == 0) {
      // 5 is the length of "$HOME": with home /home/u, $HOME/Desk becomes /home/u/Desk.
      value = home + value.substr(5);
    }
    // A value that is still relative is passed over, and later lines may yet give one.
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}

}  // namespace

std::filesystem::path DesktopFolderFrom(const std::string& home, const std::string& xdgConfigHome) {
  std::string config = xdgConfigHome;
  if (config.empty() || config.front() != '/') config = home + "/.config";
  const std::filesystem::path fromUserDirs = DesktopFromUserDirs(config + "/user-dirs.dirs", home);
  if (!fromUserDirs.empty()) return fromUserDirs;
  return std::filesystem::path(home) / "Desktop";
}

}  // namespace pelgrane::platform
