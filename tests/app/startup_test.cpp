/*
 * Checks what StartCore does with a home folder, with and without enough credentials. It writes
 * the files that start-up needs, then requires two credential pairs, and loads the settings only
 * after that. A result therefore has either a failure notice and an untouched page, or a
 * deployment and a filled page.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include "app/credentials.h"
#include "app/options_file.h"
#include "app_test_support.h"
#include "support/owner_only_file.h"

namespace pelgrane::app {
namespace {

using testing::G;
using testing::ReadFile;
using testing::TempFolder;

TEST(StartCore, WithoutTwoCredentialPairsStartUpEndsAfterWritingTheFiles) {
  TempFolder folder;
  const auto home = folder.path() / "home";
  // No credentials file at all, then a file with a single pair: both are one step short of the two
  // pairs required.
  for (const char* credentials : {"", "k1 s3cr3t-one-Qx7\n"}) {
    SCOPED_TRACE(credentials);
    if (*credentials) {
      ASSERT_TRUE(WriteWholeFile(CredentialsFilePath(home), credentials));
      // Done before StartCore reads the file, as in the test with two pairs.
      ASSERT_TRUE(pelgrane::testing::MakeOwnerOnly(CredentialsFilePath(home)));
    }
    const StartupResult result = StartCore(home);
    EXPECT_EQ(result.failure, (Notice{G("提示"), G("预定信息 加载失败，请重新启动--")}));
    // The default options are on disk even though start-up failed.
    EXPECT_EQ(ReadFile(OptionsFilePath(home)), DefaultOptionsContent());
    EXPECT_TRUE(std::filesystem::exists(home / "deployment.ini"));
    // The settings were not loaded: the page still shows nothing selected.
    EXPECT_EQ(result.settings.page.format, FormatChoice::None);
  }
}

TEST(StartCore, WithTwoPairsTheSettingsAreLoaded) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path());
  ASSERT_TRUE(WriteWholeFile(CredentialsFilePath(folder.path()), "k1 s3cr3t-one-Qx7\nk2 s3cr3t-two-Zp9\n"));
  ASSERT_TRUE(pelgrane::testing::MakeOwnerOnly(CredentialsFilePath(folder.path())));
  const StartupResult result = StartCore(folder.path());
  EXPECT_FALSE(result.failure.has_value());
  EXPECT_TRUE(result.problems.empty());
  // ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(result.deployment, nullptr);
  EXPECT_EQ(result.deployment->credentialList.size(), 2u);
  EXPECT_EQ(result.settings.page.format, FormatChoice::Version5);
  // Leave comes from the qcl=1 of the freshly written default file, so the file was created before
  // it was loaded.
  EXPECT_EQ(result.settings.page.linkHandling, LinkHandling::Leave);
}

}  // namespace
}  // namespace pelgrane::app
