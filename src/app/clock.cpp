/*
 * Supplies the shared real clock and converts between instants and local calendar fields, shifting
 * in both directions between std::tm's offsets and plain years and months.
 */
#include "app/clock.h"

#include <ctime>

#include "platform/local_time.h"

namespace pelgrane::app {

const Clock& DefaultClock() {
  static const SystemClock clock;
  return clock;
}

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const std::tm parts = platform::LocalTimeParts(seconds);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::chrono::system_clock::time_point FromLocalDateTime(const LocalDateTime& local) {
  std::tm parts{};
  parts.tm_year = local.year - 1900;
  parts.tm_mon = local.month - 1;
  parts.tm_mday = local.day;
  parts.tm_hour = local.hour;
  parts.tm_min = local.minute;
  parts.tm_sec = local.second;
  // -1 has mktime work out daylight saving itself; the 0 left by parts{} would claim standard
  // time.
  parts.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

}  // namespace pelgrane::app
