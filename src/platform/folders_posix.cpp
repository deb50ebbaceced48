/*
 * Finds the executable through its /proc link and leaves the other two folders to the XDG helpers,
 * fed from the environment.
 */
#include "platform/folders.h"

#include <system_error>

#include "platform/xdg_folders.h"

namespace pelgrane::platform {

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // The current directory stands in when the link cannot be read.
  return error ? std::filesystem::current_path() : self.parent_path();
}

std::filesystem::path ProgramFolder() { return ProgramFolderFrom(CurrentFolderEnvironment()); }

std::filesystem::path DesktopFolder() {
  return DesktopFolderFrom(EnvironmentValue("HOME"), EnvironmentValue("XDG_CONFIG_HOME"));
}

}  // namespace pelgrane::platform
