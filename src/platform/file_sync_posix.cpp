/*
 * Syncs in a fixed order, since fsync covers only what fflush has already handed to the kernel.
 */
#include "platform/file_sync.h"

#include <unistd.h>

namespace pelgrane::platform {

bool SyncFile(std::FILE* file) {
  if (file == nullptr || std::fflush(file) != 0) return false;
  return ::fsync(::fileno(file)) == 0;
}

std::FILE* OpenFileForWriting(const std::filesystem::path& file) { return std::fopen(file.c_str(), "wb"); }

}  // namespace pelgrane::platform
