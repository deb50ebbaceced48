/*
 * Splits a time through localtime_s, which takes the result first and the time second, the reverse
 * of localtime_r.
 */
#include "platform/local_time.h"

namespace pelgrane::platform {

std::tm LocalTimeParts(std::time_t when) {
  std::tm parts{};
  localtime_s(&parts, &when);
  return parts;
}

}  // namespace pelgrane::platform
