/*
 * Reports no support, and Start fails without touching the path.
 */
#include "support/slow_file.h"

namespace pelgrane::testing {

bool SlowFile::Supported() { return false; }

bool SlowFile::Start(const std::filesystem::path&, std::string, const std::atomic<bool>&) { return false; }

}  // namespace pelgrane::testing
