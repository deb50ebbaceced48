#pragma once
// The timestamp in front of every operation-log line, e.g. 2016年2月18日9时5分7秒 (GBK).
// Numbers carry no leading zeros; the time part stops after the last non-zero unit, and
// at exactly midnight there is no time part at all.
#include <string>

#include "app/clock.h"

namespace pelgrane::app {

std::string FormatLogTimestamp(const LocalDateTime& local);

// The current local time of `clock` in that form.
std::string LogTimestamp(const Clock& clock = DefaultClock());

}  // namespace pelgrane::app
