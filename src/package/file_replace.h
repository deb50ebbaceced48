#pragma once
// Replacing a file whole, crash-safe: the platform layer does it (platform/file_replace.h).
#include "platform/file_replace.h"

namespace pelgrane::package {

using platform::FileReplaceOutcome;
using platform::ReplaceFileWhole;
using platform::SyncFolder;
using platform::WriteSome;

}  // namespace pelgrane::package
