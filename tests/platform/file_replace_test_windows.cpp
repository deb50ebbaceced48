// Windows: a writer ended by TerminateProcess half-way through its write leaves the earlier file
// byte for byte. The writer is this test program itself, started again to run one disabled test.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/utf8_path.h"
#include "support/child_process.h"
#include "support/file_replace_fixture.h"

namespace pelgrane::platform {
namespace {

namespace fs = std::filesystem;
using FileReplaceTest = testing::FileReplaceTest;
using testing::LargeRows;

// Runs in the child only: writes half of a large package over the fixture's file in the folder
// named by the last argument, says "ready" and waits to be ended.
TEST(FileReplaceChild, DISABLED_StallsHalfWayThroughAWrite) {
  const std::vector<std::string> arguments = ::testing::internal::GetArgvs();
  const fs::path target = PathFromUtf8(arguments.back()) / fs::path(u8"数据包.csv");
  const std::string bytes = LargeRows(10000);
  std::size_t written = 0;
  const WriteSome stalling = [&](int fd, const char* data, std::size_t size) -> ssize_t {
    if (written >= bytes.size() / 2) {
      std::printf("ready\n");
      std::fflush(stdout);
      for (;;) ::Sleep(1000);
    }
    const int n = ::_write(fd, data, static_cast<unsigned>(std::min(size, bytes.size() / 2 - written)));
    if (n > 0) written += static_cast<std::size_t>(n);
    return n;
  };
  ReplaceFileWhole(target, bytes, stalling);
}

TEST_F(FileReplaceTest, TerminatedWriterLeavesTheEarlierFile) {
  const std::string earlier = "|*|earlier|*|\r\n";
  Write(target_, earlier);
  pelgrane::testing::ChildProcess writer(
      PELGRANE_PLATFORM_TESTS,
      {"--gtest_also_run_disabled_tests", "--gtest_filter=FileReplaceChild.DISABLED_StallsHalfWayThroughAWrite",
       Utf8FromPath(folder_)});
  ASSERT_TRUE(writer.started());
  std::string line;
  while (writer.ReadLine(line) && line != "ready") {
  }
  ASSERT_EQ(line, "ready") << "the writer never reached the middle of its write";
  writer.Terminate();
  writer.Wait();
  EXPECT_EQ(Read(target_), earlier);
}

}  // namespace
}  // namespace pelgrane::platform
