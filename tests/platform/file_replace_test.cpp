// A file is replaced whole or not at all: a write that fails half-way (full disk) leaves the
// earlier file byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>  // write(); MinGW has it too

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "support/file_replace_fixture.h"

namespace pelgrane::platform {
namespace {

namespace fs = std::filesystem;
using FileReplaceTest = testing::FileReplaceTest;
using testing::LargeRows;

TEST_F(FileReplaceTest, WriteFailingHalfWayLeavesTheEarlierFileAndNoLeftover) {
  const std::string earlier = "|*|earlier|*|\r\n";
  Write(target_, earlier);
  const std::string bytes = LargeRows(200);
  // The disk fills up half-way: the first call writes half, the next one fails.
  std::size_t written = 0;
  const WriteSome fullDisk = [&](int fd, const char* data, std::size_t size) -> ssize_t {
    if (written >= bytes.size() / 2) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t n = ::write(fd, data, std::min(size, bytes.size() / 2 - written));
    if (n > 0) written += static_cast<std::size_t>(n);
    return n;
  };
  const FileReplaceOutcome outcome = ReplaceFileWhole(target_, bytes, fullDisk);
  EXPECT_FALSE(outcome.replaced);
  EXPECT_EQ(outcome.reason, "No space left on device");
  EXPECT_EQ(written, bytes.size() / 2);
  EXPECT_EQ(Read(target_), earlier);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{TargetName()});

  // Failures with nothing at the path leave nothing behind either.
  const fs::path fresh = folder_ / "fresh.csv";
  written = 0;
  EXPECT_FALSE(ReplaceFileWhole(fresh, bytes, fullDisk).replaced);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{TargetName()});
}

}  // namespace
}  // namespace pelgrane::platform
