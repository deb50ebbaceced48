/*
 * Checks how a local time becomes the Chinese stamp that starts a log line. The cases run from the
 * plain formatter, through a stamp taken from a fake clock, to whole lines in an OperationLog that
 * uses such a clock.
 */
#include "app/log_timestamp.h"

#include <gtest/gtest.h>

#include "app/operation_log.h"
#include "app_test_support.h"

namespace pelgrane::app {
namespace {

using testing::G;

TEST(LogTimestamp, TimePartStopsAfterTheLastNonZeroUnit) {
  struct Case {
    LocalDateTime when;
    const char* expected;
  };
  // Zero units after the last non-zero one are dropped, but zeros before it stay: 0:00:05 keeps
  // hour and minute, 10:00:00 keeps only the hour, and midnight leaves the date alone.
  const Case cases[] = {
      {{2016, 2, 18, 9, 5, 7}, "2016年2月18日9时5分7秒"}, {{2016, 12, 31, 23, 59, 59}, "2016年12月31日23时59分59秒"},
      {{2016, 2, 18, 10, 0, 0}, "2016年2月18日10时"},     {{2016, 2, 18, 10, 30, 0}, "2016年2月18日10时30分"},
      {{2016, 2, 18, 0, 0, 0}, "2016年2月18日"},          {{2016, 2, 18, 0, 0, 5}, "2016年2月18日0时0分5秒"},
      {{2016, 2, 18, 0, 5, 0}, "2016年2月18日0时5分"},    {{2016, 2, 18, 10, 0, 1}, "2016年2月18日10时0分1秒"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLogTimestamp(c.when), G(c.expected)) << c.expected;
}

TEST(LogTimestamp, UsesTheLocalTimeOfTheClock) {
  FakeClock clock(FromLocalDateTime({2016, 2, 18, 10, 0, 0}));
  EXPECT_EQ(LogTimestamp(clock), G("2016年2月18日10时"));
  // 65 seconds after 10:00:00 is 10:01:05, so minute and second appear.
  clock.Advance(std::chrono::seconds(65));
  EXPECT_EQ(LogTimestamp(clock), G("2016年2月18日10时1分5秒"));
}

TEST(LogTimestamp, LogLinesAtTenAndAtMidnight) {
  FakeClock clock(FromLocalDateTime({2016, 2, 18, 10, 0, 0}));
  OperationLog log(clock);
  log.AppendLogLine(G("  正在分析地址……"));
  // The stamp is taken when a line is appended, so moving the clock here leaves the first line's
  // stamp as it was.
  clock.Set(FromLocalDateTime({2016, 2, 19, 0, 0, 0}));
  log.AppendLogLine(G("  done"));
  EXPECT_EQ(log.Text(), InitialLogText() + G("2016年2月18日10时  正在分析地址……\r\n2016年2月19日  done\r\n"));
}

}  // namespace
}  // namespace pelgrane::app
