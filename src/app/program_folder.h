#pragma once
// The program folder: everything the tool keeps for itself (options/options.ini, the
// category cache, deployment.ini, credentials, temp.xlsx) lives here. Where it is depends on
// the system (platform/folders.h); the XDG rules are plain functions for tests.
#include "platform/folders.h"
#include "platform/xdg_folders.h"

namespace pelgrane::app {

using platform::CurrentFolderEnvironment;
using platform::FolderEnvironment;
using platform::ProgramFolder;
using platform::ProgramFolderFrom;

}  // namespace pelgrane::app
