#include "support/owner_only_file.h"

#include <sys/stat.h>

namespace pelgrane::testing {

bool MakeOwnerOnly(const std::filesystem::path& file) { return ::chmod(file.c_str(), 0600) == 0; }

}  // namespace pelgrane::testing
