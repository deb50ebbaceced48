// POSIX file replacement: a process killed in the middle of its write leaves the earlier file
// or the new one, byte for byte, never a mix.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/file_replace.h"
#include "support/file_replace_fixture.h"

namespace pelgrane::platform {
namespace {

using FileReplaceTest = testing::FileReplaceTest;
using testing::LargeRows;

// Runs a child that writes `rows` to the target; `stallHalfWay` makes it stop after half the
// bytes and say so through a pipe. The parent kills it with SIGKILL.
void KillWriterMidway(const std::filesystem::path& target, const std::string& rows, bool stallHalfWay) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    const std::string& bytes = rows;
    std::size_t written = 0;
    const WriteSome stalling = [&](int fd, const char* data, std::size_t size) -> ssize_t {
      if (written >= bytes.size() / 2) {
        const char one = 1;
        (void)!::write(ready[1], &one, 1);
        for (;;) ::pause();
      }
      const ssize_t n = ::write(fd, data, std::min(size, bytes.size() / 2 - written));
      if (n > 0) written += static_cast<std::size_t>(n);
      return n;
    };
    if (!stallHalfWay) {
      const char one = 1;
      (void)!::write(ready[1], &one, 1);
    }
    ReplaceFileWhole(target, bytes, stallHalfWay ? stalling : WriteSome{});
    ::_exit(0);
  }
  ::close(ready[1]);
  char one = 0;
  ASSERT_EQ(::read(ready[0], &one, 1), 1);
  ::close(ready[0]);
  if (!stallHalfWay) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
}

TEST_F(FileReplaceTest, KilledWriterLeavesTheEarlierFileOrTheNewOneNeverAMix) {
  const std::string earlier = "|*|earlier|*|\r\n";
  Write(target_, earlier);
  const std::string rows = LargeRows(10000);  // about 20 MB
  KillWriterMidway(target_, rows, true);
  EXPECT_EQ(Read(target_), earlier);

  // Killed at whatever point the write has reached: one whole file or the other.
  const std::string& later = rows;
  for (int round = 0; round < 3; ++round) {
    KillWriterMidway(target_, rows, false);
    const std::string now = Read(target_);
    EXPECT_TRUE(now == earlier || now == later) << "round " << round << ": " << now.size() << " bytes";
  }
}

}  // namespace
}  // namespace pelgrane::platform
