/*
 * Builds log-line timestamps: LogTimestamp converts the clock's instant to local fields and hands
 * them to FormatLogTimestamp, which joins the numbers with GBK unit names.
 */
#include "app/log_timestamp.h"

#include "text/charset.h"

namespace pelgrane::app {

namespace {

struct Units {
  std::string year, month, day, hour, minute, second;
};

// Converted once, on the first call, and shared afterwards.
const Units& GbkUnits() {
  static const Units units{text::Utf8ToGbk("年"), text::Utf8ToGbk("月"), text::Utf8ToGbk("日"),
                           text::Utf8ToGbk("时"), text::Utf8ToGbk("分"), text::Utf8ToGbk("秒")};
  return units;
}

}  // namespace

std::string FormatLogTimestamp(const LocalDateTime& local) {
  const Units& u = GbkUnits();
  std::string text =
      std::to_string(local.year) + u.year + std::to_string(local.month) + u.month + std::to_string(local.day) + u.day;
  // Tested from the smallest unit up, so zeros before a non-zero unit stay: 9:00:05 gives 9时0分5秒,
  // 9:05:00 gives 9时5分.
  if (local.second != 0)
    text += std::to_string(local.hour) + u.hour + std::to_string(local.minute) + u.minute +
            std::to_string(local.second) + u.second;
  else if (local.minute != 0)
    text += std::to_string(local.hour) + u.hour + std::to_string(local.minute) + u.minute;
  else if (local.hour != 0)
    text += std::to_string(local.hour) + u.hour;
  return text;
}

std::string LogTimestamp(const Clock& clock) { return FormatLogTimestamp(ToLocalDateTime(clock.Now())); }

}  // namespace pelgrane::app
