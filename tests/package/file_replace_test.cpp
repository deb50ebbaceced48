// The package file replaces an earlier one whole or not at all: a write that fails half-way
// (full disk) or a process killed in the middle leaves the earlier file byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "package/file_replace.h"
#include "package/package_file.h"
#include "package/package_writer.h"
#include "text/charset.h"

namespace pelgrane::package {
namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("pelgrane-replace-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    target_ = folder_ / "数据包.csv";
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    return names;
  }

  fs::path folder_;
  fs::path target_;
};

// A large package: many rows, so that a write is still running when it is interrupted.
std::string LargeRows(std::size_t rows) {
  std::string text;
  for (std::size_t i = 0; i < rows; ++i) {
    text += "|*|" + text::Utf8ToGbk("宝贝标题") + std::to_string(i) + "|*|,50012345,\"" +
            std::string(2000, 'x') + "\"\r\n";
  }
  return text;
}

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
  EXPECT_EQ(FolderNames(), std::vector<std::string>{target_.filename()});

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

TEST_F(FileReplaceTest, WriteFailingHalfWayLeavesTheEarlierFileAndNoLeftover) {
  const std::string earlier = ComposePackageFile("|*|earlier|*|\r\n", 4);
  Write(target_, earlier);
  const std::string bytes = ComposePackageFile(LargeRows(200), 4);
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
  EXPECT_EQ(FolderNames(), std::vector<std::string>{target_.filename()});

  // Failures with nothing at the path leave nothing behind either.
  const fs::path fresh = folder_ / "fresh.csv";
  written = 0;
  EXPECT_FALSE(ReplaceFileWhole(fresh, bytes, fullDisk).replaced);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{target_.filename()});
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
    const bool reported = lines.size() == 1 &&
                          text::GbkToUtf8(lines[0]).find("File too large") != std::string::npos &&
                          text::GbkToUtf8(lines[0]).find("数据包文件写入失败") != std::string::npos;
    ::_exit(!written && reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was not reported as failed with its reason";
  EXPECT_EQ(Read(target_), earlier);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{target_.filename()});
}

// Runs a child that writes `rows` to the target; `stallHalfWay` makes it stop after half the
// bytes and say so through a pipe. The parent kills it with SIGKILL.
void KillWriterMidway(const fs::path& target, const std::string& rows, bool stallHalfWay) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    const std::string bytes = ComposePackageFile(rows, 5);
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
  const std::string earlier = ComposePackageFile("|*|earlier|*|\r\n", 5);
  Write(target_, earlier);
  const std::string rows = LargeRows(10000);  // about 20 MB
  KillWriterMidway(target_, rows, true);
  EXPECT_EQ(Read(target_), earlier);

  // Killed at whatever point the write has reached: one whole file or the other.
  const std::string later = ComposePackageFile(rows, 5);
  for (int round = 0; round < 3; ++round) {
    KillWriterMidway(target_, rows, false);
    const std::string now = Read(target_);
    EXPECT_TRUE(now == earlier || now == later) << "round " << round << ": " << now.size()
                                                << " bytes";
  }
}

}  // namespace
}  // namespace pelgrane::package
