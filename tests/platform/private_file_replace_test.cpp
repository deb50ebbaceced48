// ReplacePrivateFile: the new file is private from the start, whatever the file it replaces
// allowed, so ReadPrivateFile takes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/folder_access.h"
#include "platform/private_file.h"
#include "support/owner_only_file.h"
#include "support/temp_folder.h"

namespace pelgrane::platform {
namespace {

namespace fs = std::filesystem;

// Gives bare names in no fixed order, so comparing the result with a list is sound only for at
// most one entry.
std::vector<fs::path> Entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry.path().filename());
  return entries;
}

TEST(ReplacePrivateFileTest, TheNewFileIsPrivateWhateverTheEarlierOneAllowed) {
  for (const pelgrane::testing::OpeningToOthers& way : pelgrane::testing::WaysToOpenToOthers()) {
    SCOPED_TRACE(way.name);
    pelgrane::testing::TempFolder folder;
    // Windows: a new file takes what the folder passes down unless it is given its own list.
    ASSERT_TRUE(pelgrane::testing::OpenFolderToOthers(folder.path()));
    const fs::path file = folder.path() / "login.json";
    // The ordinary replacement makes the earlier file, which apply then opens to others. Without
    // the TooOpen check below, a way that had no effect would let the test pass without proving
    // anything.
    ASSERT_TRUE(ReplaceFileWhole(file, "earlier").replaced);
    ASSERT_TRUE(way.apply(file));
    ASSERT_EQ(ReadPrivateFile(file).status, PrivateFileStatus::TooOpen) << "the earlier file is not open to others";

    const FileReplaceOutcome outcome = ReplacePrivateFile(file, "{\"cookies\":[]}");
    ASSERT_TRUE(outcome.replaced) << outcome.reason;
    const PrivateFileRead read = ReadPrivateFile(file);
    EXPECT_EQ(read.status, PrivateFileStatus::Read) << read.reason;
    EXPECT_EQ(read.content, "{\"cookies\":[]}");
    EXPECT_EQ(Entries(folder.path()), std::vector<fs::path>{"login.json"}) << "a temporary file was left";
  }
}

// The first write finds nothing at the path; the second replaces a file that is already private.
// Only the second one's content is read back.
TEST(ReplacePrivateFileTest, ANewFileIsPrivate) {
  pelgrane::testing::TempFolder folder;
  const fs::path file = folder.path() / "login.json";
  ASSERT_TRUE(ReplacePrivateFile(file, "first").replaced);
  ASSERT_TRUE(ReplacePrivateFile(file, "second").replaced);
  const PrivateFileRead read = ReadPrivateFile(file);
  EXPECT_EQ(read.status, PrivateFileStatus::Read) << read.reason;
  EXPECT_EQ(read.content, "second");
}

TEST(ReplacePrivateFileTest, AMissingFolderGivesAReasonAndNoFile) {
  pelgrane::testing::TempFolder folder;
  // Nothing creates absent, so the write has no folder to go to. The empty listing at the end
  // shows that the call neither made that folder nor left a file in its parent.
  const FileReplaceOutcome outcome = ReplacePrivateFile(folder.path() / "absent" / "login.json", "x");
  EXPECT_FALSE(outcome.replaced);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_TRUE(Entries(folder.path()).empty());
}

}  // namespace
}  // namespace pelgrane::platform
