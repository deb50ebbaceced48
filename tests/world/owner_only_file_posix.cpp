/*
 * Restricts an existing file to reading and writing by its owner.
 */
#include "world/owner_only_file.h"

#include <sys/stat.h>

namespace pelgrane::world {

bool MakeOwnerOnly(const std::filesystem::path& file) { return ::chmod(file.c_str(), 0600) == 0; }

}  // namespace pelgrane::world
