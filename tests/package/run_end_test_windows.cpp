#include <gtest/gtest.h>
#include <windows.h>

#include "package/package_file.h"
#include "platform/file_replace.h"
#include "platform/windows_error_text.h"
#include "text/charset.h"
#include "write_package_fixture.h"

namespace pelgrane::package {

std::string FolderInTheWayReason() { return platform::WindowsErrorText(ERROR_ACCESS_DENIED); }

namespace {

// Windows flushes the folder through the move itself (MOVEFILE_WRITE_THROUGH): a folder flush
// that would fail is never asked for, so a written package never carries a flush warning.
TEST_F(WritePackageTest, TheMoveFlushesTheFolderSoNoFlushWarningArises) {
  const std::filesystem::path path = folder_ / "p.csv";
  int folderFlushes = 0;
  const platform::SyncFolder failing = [&folderFlushes](int) {
    ++folderFlushes;
    return -1;
  };
  const PackageWriteOutcome outcome = WritePackage("|*|T|*|\r\n", 5, path, Log(), failing);
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.reason, "");
  EXPECT_EQ(outcome.warning, "");
  EXPECT_EQ(folderFlushes, 0);
  EXPECT_EQ(Read(path), ComposePackageFile("|*|T|*|\r\n", 5));
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], text::Utf8ToGbk(" 文件写成功！\r\n"));
}

}  // namespace
}  // namespace pelgrane::package
