/*
 * Sets a file's permission bits with chmod, either for the owner alone or to one of four modes
 * that also admit group or others.
 */
#include "support/owner_only_file.h"

#include <sys/stat.h>

namespace pelgrane::testing {

bool MakeOwnerOnly(const std::filesystem::path& file) { return ::chmod(file.c_str(), 0600) == 0; }

std::vector<OpeningToOthers> WaysToOpenToOthers() {
  std::vector<OpeningToOthers> ways;
  for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0644}, mode_t{0660}}) {
    // Mode 0640 splits into the octal digits 6, 4 and 0, giving "mode 0640".
    ways.push_back({"mode 0" + std::to_string(mode >> 6) + std::to_string((mode >> 3) & 7) + std::to_string(mode & 7),
                    [mode](const std::filesystem::path& file) { return ::chmod(file.c_str(), mode) == 0; }});
  }
  return ways;
}

}  // namespace pelgrane::testing
