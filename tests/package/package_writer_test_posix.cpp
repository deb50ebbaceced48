// POSIX package writes: the earlier mode and a link at the path are kept, and a file-size limit
// is logged with its reason and leaves the earlier file byte for byte.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "package/package_file.h"
#include "package/package_writer.h"
#include "support/file_replace_fixture.h"
#include "text/charset.h"

namespace pelgrane::package {
namespace {

namespace fs = std::filesystem;
using FileReplaceTest = testing::FileReplaceTest;
using testing::LargeRows;

TEST_F(FileReplaceTest, ReplacesWithTheSameBytesAndKeepsTheEarlierMode) {
  Write(target_, "an earlier package that is longer than the new one");
  ASSERT_EQ(::chmod(target_.c_str(), 0600), 0);
  const std::string rows = "|*|T|*|,1\r\n";
  const PackageWriteOutcome outcome = WritePackageFile(rows, 5, target_);
  ASSERT_TRUE(outcome.written) << outcome.reason;
  EXPECT_EQ(Read(target_), ComposePackageFile(rows, 5));
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{TargetName()});

  // A link at the path keeps pointing at the file it names, which gets the new bytes.
  const fs::path link = folder_ / "link.csv";
  fs::create_symlink(target_.filename(), link);
  ASSERT_TRUE(WritePackageFile("|*|U|*|\r\n", 4, link).written);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target_), ComposePackageFile("|*|U|*|\r\n", 4));

  // A file name at the length limit still gets its package.
  const fs::path longName = folder_ / (std::string(251, 'n') + ".csv");
  ASSERT_TRUE(WritePackageFile("|*|V|*|\r\n", 5, longName).written);
  EXPECT_EQ(Read(longName), ComposePackageFile("|*|V|*|\r\n", 5));
}

TEST_F(FileReplaceTest, FileSizeLimitIsReportedThroughTheLogAndKeepsTheEarlierFile) {
  const std::string earlier = ComposePackageFile("|*|earlier|*|\r\n", 5);
  Write(target_, earlier);
  // A real quota in a child process: writes past 64 KB fail with EFBIG.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<std::string> lines;
    const bool written =
        WritePackage(LargeRows(100), 5, target_, [&](const std::string& line) { lines.push_back(line); }).written;
    const bool reported = lines.size() == 1 && text::GbkToUtf8(lines[0]).find("File too large") != std::string::npos &&
                          text::GbkToUtf8(lines[0]).find("数据包文件写入失败") != std::string::npos;
    ::_exit(!written && reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was not reported as failed with its reason";
  EXPECT_EQ(Read(target_), earlier);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{TargetName()});
}

}  // namespace
}  // namespace pelgrane::package
