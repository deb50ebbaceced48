#include "platform/file_sync.h"

#include <unistd.h>

namespace pelgrane::platform {

bool SyncFile(std::FILE* file) {
  if (file == nullptr || std::fflush(file) != 0) return false;
  return ::fsync(::fileno(file)) == 0;
}

}  // namespace pelgrane::platform
