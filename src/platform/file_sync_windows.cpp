#include "platform/file_sync.h"

#include <io.h>
#include <windows.h>

namespace pelgrane::platform {

bool SyncFile(std::FILE* file) {
  if (file == nullptr || std::fflush(file) != 0) return false;
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
}

}  // namespace pelgrane::platform
