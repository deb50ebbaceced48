#pragma once
// What "only its owner may enter" means for a folder on this system, for private_folder_test.
// POSIX: mode 0700. Windows: access list entries, passed down to everything made inside, for
// none but the current user, SYSTEM and the Administrators.
#include <gtest/gtest.h>

#include <filesystem>

namespace pelgrane::testing {

::testing::AssertionResult OnlyOwnerMayEnter(const std::filesystem::path& folder);

// Lets other users look inside (POSIX: mode 0755; Windows: Everyone may read, passed down to
// what is made inside).
bool OpenFolderToOthers(const std::filesystem::path& folder);

}  // namespace pelgrane::testing
