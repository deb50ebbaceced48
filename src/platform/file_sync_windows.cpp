/*
 * Flushes through the Windows handle beneath the C stream, after fflush has passed the stream's
 * own buffer on to it.
 */
#include "platform/file_sync.h"

#include <io.h>
#include <windows.h>

namespace pelgrane::platform {

bool SyncFile(std::FILE* file) {
  if (file == nullptr || std::fflush(file) != 0) return false;
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != 0;
}

std::FILE* OpenFileForWriting(const std::filesystem::path& file) { return _wfopen(file.c_str(), L"wb"); }

}  // namespace pelgrane::platform
