#pragma once
// Broken-down local time, thread-safe on every system (localtime_r; Windows: localtime_s).
#include <ctime>

namespace pelgrane::platform {

std::tm LocalTimeParts(std::time_t when);

}  // namespace pelgrane::platform
