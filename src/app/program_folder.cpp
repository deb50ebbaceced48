/*
 * Derives the program folder from three environment values: PELGRANE_HOME as it stands, else an
 * absolute XDG_DATA_HOME, else .local/share under HOME, the latter two with "pelgrane" added.
 */
#include "app/program_folder.h"

#include <cstdlib>

namespace pelgrane::app {

namespace {
std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    // A null pointer cannot initialise std::string, so an unset variable becomes empty, which
    // ProgramFolderFrom treats as not given.
    return value ? std::string(value) : std::string();
}
}  // namespace

std::filesystem::path ProgramFolderFrom(const FolderEnvironment& environment) {
    if (!environment.pelgraneHome.empty()) return std::filesystem::path(environment.pelgraneHome);
    std::filesystem::path dataHome(environment.xdgDataHome);
    if (environment.xdgDataHome.empty() || dataHome.is_relative())
        dataHome = std::filesystem::path(environment.home) / ".local" / "share";
    return dataHome / "pelgrane";
}

FolderEnvironment CurrentFolderEnvironment() {
    return {EnvironmentValue("PELGRANE_HOME"), EnvironmentValue("XDG_DATA_HOME"),
            EnvironmentValue("HOME")};
}

std::filesystem::path ProgramFolder() { return ProgramFolderFrom(CurrentFolderEnvironment()); }

}  // namespace pelgrane::app
