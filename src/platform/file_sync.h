#pragma once
// Forcing what was written to an open file onto the disk (fsync(2) / FlushFileBuffers), and
// opening such a file by its path (Windows: by the UTF-16 name).
#include <cstdio>
#include <filesystem>

namespace pelgrane::platform {

// Flushes the stream's buffer and then the system's; false when either failed.
bool SyncFile(std::FILE* file);

// Opens `file` for writing from its start (created or emptied, binary); nullptr when it cannot.
std::FILE* OpenFileForWriting(const std::filesystem::path& file);

}  // namespace pelgrane::platform
