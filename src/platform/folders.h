#pragma once
// The program folder (everything the tool keeps for itself) and the user's desktop folder (where
// default packages go), as this system names them.
#include <filesystem>

namespace pelgrane::platform {

// $PELGRANE_HOME when set; else POSIX: the XDG data folder's "pelgrane"; Windows: the folder
// that holds the executable, as the Windows tool kept its files beside itself.
std::filesystem::path ProgramFolder();

// The folder that holds the running executable.
std::filesystem::path ExecutableFolder();

// POSIX: the XDG desktop directory; Windows: the known folder FOLDERID_Desktop.
std::filesystem::path DesktopFolder();

}  // namespace pelgrane::platform
