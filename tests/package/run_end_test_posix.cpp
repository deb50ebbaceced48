#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "package/package_file.h"
#include "platform/file_replace.h"
#include "platform/utf8_path.h"
#include "text/charset.h"
#include "write_package_fixture.h"

namespace pelgrane::package {

std::string FolderInTheWayReason() { return std::strerror(EISDIR); }

namespace {

// Once the new file has been renamed into place the package is written, even when its folder
// cannot be flushed after that: a warning, not a failure (a failure keeps the rows listed and a
// second run would write them twice).
TEST_F(WritePackageTest, FolderThatCannotBeFlushedAfterTheRenameIsAWarning) {
  const std::filesystem::path path = folder_ / "p.csv";
  const platform::SyncFolder failing = [](int) {
    errno = EIO;
    return -1;
  };
  const PackageWriteOutcome outcome = WritePackage("|*|T|*|\r\n", 5, path, Log(), failing);
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.reason, "");
  EXPECT_EQ(outcome.warning, "Input/output error");
  EXPECT_EQ(Read(path), ComposePackageFile("|*|T|*|\r\n", 5));
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_EQ(lines_[0], text::Utf8ToGbk(" 文件写成功！\r\n"));
  const std::string warning = text::GbkToUtf8(lines_[2]);
  EXPECT_NE(warning.find("未能同步到磁盘"), std::string::npos) << warning;
  EXPECT_NE(warning.find(platform::Utf8FromPath(path)), std::string::npos) << warning;
  EXPECT_NE(warning.find("Input/output error"), std::string::npos) << warning;

  // A file system that cannot flush folders at all (EINVAL) is no warning.
  lines_.clear();
  const PackageWriteOutcome unsupported = WritePackage("", 5, path, Log(), [](int) {
    errno = EINVAL;
    return -1;
  });
  EXPECT_TRUE(unsupported.written);
  EXPECT_EQ(unsupported.warning, "");
  EXPECT_EQ(lines_.size(), 2u);
}

}  // namespace
}  // namespace pelgrane::package
