#pragma once
// The program folder: everything the tool keeps for itself (options/options.ini, the
// category cache, deployment.ini, credentials, temp.xlsx) lives here.
#include <filesystem>
#include <string>

namespace pelgrane::app {

// The environment values the folder is derived from; empty means "not set".
struct FolderEnvironment {
    std::string pelgraneHome;  // PELGRANE_HOME
    std::string xdgDataHome;   // XDG_DATA_HOME
    std::string home;          // HOME
};

// $PELGRANE_HOME when set, else $XDG_DATA_HOME/pelgrane, else ~/.local/share/pelgrane.
// A relative XDG_DATA_HOME is ignored, as the XDG base-directory rules require.
std::filesystem::path ProgramFolderFrom(const FolderEnvironment& environment);

// The same, read from this process's environment.
FolderEnvironment CurrentFolderEnvironment();
std::filesystem::path ProgramFolder();

}  // namespace pelgrane::app
