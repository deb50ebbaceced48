// MakePrivateFolder: the folder ends up open to its owner only, made or narrowed; what is in the
// way gives a reason and stays as it was.
#include "platform/private_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/folder_access.h"
#include "support/temp_folder.h"

namespace pelgrane::platform {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFolderTest, TheFolderIsPrivateHoweverItWasBefore) {
  const struct {
    const char* name;
    const char* folder;
    // Returns whether the setup itself worked, so a folder that could not be prepared fails the
    // ASSERT instead of passing for a result of MakePrivateFolder.
    std::function<bool(const fs::path&)> prepare;  // gets the folder
  } cases[] = {
      {"absent", "profile", [](const fs::path&) { return true; }},
      {"absent with its parents", "login/browser/profile", [](const fs::path&) { return true; }},
      {"open to others", "profile",
       [](const fs::path& folder) { return fs::create_directory(folder) && testing::OpenFolderToOthers(folder); }},
      {"already private", "profile",
       [](const fs::path& folder) { return fs::create_directory(folder) && MakePrivateFolder(folder).empty(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew each round: three cases share the name "profile", and the absent ones need it not
    // to exist yet.
    testing::TempFolder temp;
    const fs::path folder = temp.path() / c.folder;
    ASSERT_TRUE(c.prepare(folder));
    EXPECT_EQ(MakePrivateFolder(folder), "");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(testing::OnlyOwnerMayEnter(folder));
  }
}

TEST(PrivateFolderTest, AFileInTheWayGivesAReasonAndStays) {
  // "profile" is the file itself, while "profile/inside" has the file as its parent, so the
  // refusal must also come when only a folder on the way cannot be made.
  for (const char* folder : {"profile", "profile/inside"}) {
    SCOPED_TRACE(folder);
    testing::TempFolder temp;
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before MakePrivateFolder meets it.
    std::ofstream(temp.path() / "profile") << "a file";
    EXPECT_NE(MakePrivateFolder(temp.path() / folder), "");
    EXPECT_EQ(testing::ReadFile(temp.path() / "profile"), "a file");
  }
}

}  // namespace
}  // namespace pelgrane::platform
