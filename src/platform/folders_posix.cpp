#include "platform/folders.h"

#include "platform/xdg_folders.h"

namespace pelgrane::platform {

std::filesystem::path ProgramFolder() { return ProgramFolderFrom(CurrentFolderEnvironment()); }

std::filesystem::path DesktopFolder() {
    return DesktopFolderFrom(EnvironmentValue("HOME"), EnvironmentValue("XDG_CONFIG_HOME"));
}

}  // namespace pelgrane::platform
