#pragma once
// Makes a file readable by its owner only, as the tool demands of a credentials file. POSIX:
// mode 0600. Windows: a protected access list granting the owner alone full access.
#include <filesystem>

namespace pelgrane::testing {

bool MakeOwnerOnly(const std::filesystem::path& file);

}  // namespace pelgrane::testing
