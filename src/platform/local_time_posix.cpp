/*
 * Splits a time into local calendar fields through localtime_r, which fills the caller's own
 * buffer.
 */
#include "platform/local_time.h"

namespace pelgrane::platform {

std::tm LocalTimeParts(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  return parts;
}

}  // namespace pelgrane::platform
