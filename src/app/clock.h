#pragma once
// Wall-clock time behind an interface, so that timestamps and cache ages can be tested
// with a fake clock.
#include <atomic>
#include <chrono>

namespace pelgrane::app {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point Now() const override { return std::chrono::system_clock::now(); }
};

// The process-wide real clock.
const Clock& DefaultClock();

// A clock that stands still until told otherwise; readable from many threads, moved by one.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point start = {}) : now_(start) {}
  std::chrono::system_clock::time_point Now() const override { return now_.load(); }
  void Set(std::chrono::system_clock::time_point now) { now_.store(now); }
  void Advance(std::chrono::system_clock::duration step) { now_.store(now_.load() + step); }

 private:
  std::atomic<std::chrono::system_clock::time_point> now_;
};

// Broken-down local date and time.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point when);

// The instant of a local date and time (for tests and fixtures).
std::chrono::system_clock::time_point FromLocalDateTime(const LocalDateTime& local);

}  // namespace pelgrane::app
