#pragma once
// A folder only its owner may enter (the login browser's profile, which holds the site's
// login). POSIX: mode 0700. Windows: a protected access list granting the owner, SYSTEM and the
// Administrators group full access, inherited by everything made inside.
#include <filesystem>
#include <string>

namespace pelgrane::platform {

// Makes the folder (and missing parents) when absent and restricts it to its owner when it is
// not already. Returns why it could not (system text); empty on success.
std::string MakePrivateFolder(const std::filesystem::path& folder);

}  // namespace pelgrane::platform
