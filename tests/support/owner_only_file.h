#pragma once
// Makes a file readable by its owner only, as the tool demands of a credentials file. POSIX:
// mode 0600. Windows: a protected access list granting the owner alone full access.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pelgrane::testing {

bool MakeOwnerOnly(const std::filesystem::path& file);

// One way a file lets users other than its owner read it, as this system expresses that.
struct OpeningToOthers {
  std::string name;
  std::function<bool(const std::filesystem::path&)> apply;
};

// POSIX: group or world permission bits beside the owner's; Windows: a protected access list
// that grants reading to Everyone beside the owner.
std::vector<OpeningToOthers> WaysToOpenToOthers();

}  // namespace pelgrane::testing
