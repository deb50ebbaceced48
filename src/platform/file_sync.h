#pragma once
// Forcing what was written to an open file onto the disk (fsync(2) / FlushFileBuffers).
#include <cstdio>

namespace pelgrane::platform {

// Flushes the stream's buffer and then the system's; false when either failed.
bool SyncFile(std::FILE* file);

}  // namespace pelgrane::platform
