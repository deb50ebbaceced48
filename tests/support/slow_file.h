#pragma once
// A file whose reader waits until the test lets its bytes through: a test sees what a program
// shows while it reads. POSIX: a named pipe at the file's path. Windows has no such file at an
// ordinary path, so there `Supported()` is false and the test judges only what it can.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace pelgrane::testing {

class SlowFile {
 public:
  static bool Supported();
  // Puts the pipe at `file` (which must not exist) and a feeder that, once `release` is true,
  // writes `bytes` to whoever opened it. False when the pipe cannot be made.
  bool Start(const std::filesystem::path& file, std::string bytes, const std::atomic<bool>& release);

 private:
  std::jthread feeder_;
};

}  // namespace pelgrane::testing
