/*
 * Checks how the credentials file and the deployment settings are loaded, which problems are
 * reported and when start-up must stop. The credential file tests work in a fresh folder, load the
 * file and compare both pairs and problems. The settings tests load a whole folder, so the
 * credentials file in it takes part in their results. Secrets come from a fixed list, which lets
 * the fixture search problem messages for them.
 */
#include "app/credentials.h"

#include <gtest/gtest.h>

#include "app/deployment_settings.h"
#include "app/whole_file.h"
#include "app_test_support.h"
#include "platform/private_file.h"
#include "platform/utf8_path.h"
#include "support/owner_only_file.h"

namespace pelgrane::app {
namespace {

using testing::G;
using testing::ReadFile;
using testing::TempFolder;

// Secrets used below; no message may ever contain one.
constexpr const char* kSecrets[] = {"s3cr3t-one-Qx7", "s3cr3t-two-Zp9", "s3cr3t-bad-Lm2"};

class CredentialsTest : public ::testing::Test {
 protected:
  // The file private to its owner, as this system makes it so.
  std::filesystem::path WriteCredentials(const std::string& content) {
    const auto file = CredentialsFilePath(folder_.path());
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this function
    // has to return a path.
    EXPECT_TRUE(WriteWholeFile(file, content));
    EXPECT_TRUE(pelgrane::testing::MakeOwnerOnly(file));
    return file;
  }

  // Passes on an empty list, so callers first check how many problems there are. On failure the
  // added text is fixed and does not quote the problem, which would put the secret in the test
  // log.
  static void ExpectNoSecretIn(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems)
      for (const char* secret : kSecrets)
        EXPECT_EQ(problem.find(secret), std::string::npos) << "a message reveals a secret";
  }

  // GoogleTest makes a new fixture for each test, so no credentials file is left over from
  // another; MissingFileNamesTheFile depends on that.
  TempFolder folder_;
};

// Of the five lines, the comment, the empty one and the one with blanks alone give neither a pair
// nor a problem. Blanks and tabs around the fields and the CR of a CRLF must not end up in a
// secret.
TEST_F(CredentialsTest, PrivateFileGivesThePairsInOrder) {
  const auto file = WriteCredentials(
      "# open-platform keys\n"
      "12345601 s3cr3t-one-Qx7\r\n"
      "\n"
      "   \t\n"
      "  12345602\t s3cr3t-two-Zp9  \n");
  const CredentialLoad load = LoadCredentials(file);
  EXPECT_TRUE(load.problems.empty());
  const std::vector<CredentialPair> expected = {{"12345601", "s3cr3t-one-Qx7"}, {"12345602", "s3cr3t-two-Zp9"}};
  EXPECT_EQ(load.pairs, expected);
  EXPECT_FALSE(CheckCredentialList(load.pairs).has_value());
}

TEST_F(CredentialsTest, FileOthersMayAccessIsRefusedNamingFileAndFix) {
  for (const pelgrane::testing::OpeningToOthers& way : pelgrane::testing::WaysToOpenToOthers()) {
    SCOPED_TRACE(way.name);
    // Written anew each time round, which makes the file private again before the next way of
    // opening it is tried.
    const auto file = WriteCredentials("12345601 s3cr3t-one-Qx7\n12345602 s3cr3t-two-Zp9\n");
    ASSERT_TRUE(way.apply(file));
    const CredentialLoad load = LoadCredentials(file);
    EXPECT_TRUE(load.pairs.empty());
    ASSERT_EQ(load.problems.size(), 1u);
    const std::string shown = "'" + platform::Utf8FromPath(file) + "'";
    EXPECT_NE(load.problems[0].find(shown), std::string::npos) << load.problems[0];
    // The fix is this system's command for making the file private (POSIX: chmod 600).
    EXPECT_NE(load.problems[0].find(platform::MakePrivateCommand(shown)), std::string::npos) << load.problems[0];
    ExpectNoSecretIn(load.problems);
  }
}

TEST_F(CredentialsTest, MalformedLinesAreSkippedByNumberWithoutTheirContent) {
  const auto file = WriteCredentials(
      "12345601 s3cr3t-one-Qx7\n"
      "s3cr3t-bad-Lm2\n"
      "12345602 s3cr3t-two-Zp9 s3cr3t-bad-Lm2\n");
  const CredentialLoad load = LoadCredentials(file);
  ASSERT_EQ(load.pairs.size(), 1u);
  EXPECT_EQ(load.pairs[0].appKey, "12345601");
  ASSERT_EQ(load.problems.size(), 2u);
  EXPECT_NE(load.problems[0].find("line 2"), std::string::npos);
  EXPECT_NE(load.problems[1].find("line 3"), std::string::npos);
  ExpectNoSecretIn(load.problems);
}

TEST_F(CredentialsTest, MissingFileNamesTheFile) {
  const auto file = CredentialsFilePath(folder_.path());
  const CredentialLoad load = LoadCredentials(file);
  EXPECT_TRUE(load.pairs.empty());
  ASSERT_EQ(load.problems.size(), 1u);
  EXPECT_NE(load.problems[0].find(platform::Utf8FromPath(file)), std::string::npos) << load.problems[0];
}

// The limit lies between one and two pairs: none and one both give the notice, two give an empty
// optional.
TEST(CredentialStep, FewerThanTwoPairsEndStartUp) {
  const Notice failure{G("提示"), G("预定信息 加载失败，请重新启动--")};
  EXPECT_EQ(CheckCredentialList({}), failure);
  EXPECT_EQ(CheckCredentialList({{"k1", "v1"}}), failure);
  EXPECT_FALSE(CheckCredentialList({{"k1", "v1"}, {"k2", "v2"}}).has_value());
}

// GoogleTest prints both sides of a failed comparison, so comparing pairs could otherwise log a
// secret. The search is for the shared beginning s3cr3t, which also catches a shortened one.
TEST(CredentialPrinting, HidesTheSecret) {
  const std::string printed = ::testing::PrintToString(CredentialPair{"12345601", "s3cr3t-one-Qx7"});
  EXPECT_NE(printed.find("12345601"), std::string::npos);
  EXPECT_EQ(printed.find("s3cr3t"), std::string::npos);
}

TEST(DeploymentSettings, FirstStartWritesThePublicDefaultsAndReadsThemBack) {
  TempFolder folder;
  // This folder does not exist yet, so loading has to create it along with the file.
  const auto home = folder.path() / "new-home";
  const DeploymentLoad load = LoadDeploymentSettings(home);
  EXPECT_TRUE(load.fileCreated);
  EXPECT_EQ(ReadFile(DeploymentFilePath(home)), DefaultDeploymentContent());
  const DeploymentSettings defaults = DefaultDeploymentSettings();
  EXPECT_EQ(load.settings.taobaoItemHost, defaults.taobaoItemHost);
  EXPECT_EQ(load.settings.mobileDetailHost, defaults.mobileDetailHost);
  EXPECT_EQ(load.settings.loginPageAddress, defaults.loginPageAddress);
  EXPECT_EQ(load.settings.itemRelayHost, "");
  EXPECT_TRUE(load.settings.credentialList.empty());
  // The missing credentials file is reported, and start-up then stops.
  EXPECT_EQ(load.problems.size(), 1u);
  EXPECT_TRUE(CheckCredentialList(load.settings.credentialList).has_value());
}

TEST(DeploymentSettings, ExistingFileIsReadAsWrittenWithItsCredentials) {
  TempFolder folder;
  // Saved by an editor that puts a byte-order mark first.
  ASSERT_TRUE(WriteWholeFile(DeploymentFilePath(folder.path()),
                             "\xEF\xBB\xBF[endpoints]\n"
                             "taobaoItemHost = 127.0.0.1:8080\n"
                             "itemRelayHost=127.0.0.1:8081\n"
                             "[network]\n"
                             "caFile=/tmp/world-ca.pem\n"
                             "[update]\n"
                             "latestVersion=359\n"));
  const auto credentials = CredentialsFilePath(folder.path());
  ASSERT_TRUE(WriteWholeFile(credentials, "k1 s3cr3t-one-Qx7\nk2 s3cr3t-two-Zp9\n"));
  ASSERT_TRUE(pelgrane::testing::MakeOwnerOnly(credentials));

  const DeploymentLoad load = LoadDeploymentSettings(folder.path());
  EXPECT_FALSE(load.fileCreated);
  EXPECT_TRUE(load.problems.empty());
  // The first section header directly follows the byte-order mark, so a loader that kept the mark
  // would miss the header and with it both hosts.
  EXPECT_EQ(load.settings.taobaoItemHost, "127.0.0.1:8080");
  EXPECT_EQ(load.settings.itemRelayHost, "127.0.0.1:8081");
  EXPECT_EQ(load.settings.caFile, "/tmp/world-ca.pem");
  EXPECT_EQ(load.settings.latestVersion, "359");
  // A key the file lacks is empty, never a public host.
  EXPECT_EQ(load.settings.tmallDetailHost, "");
  ASSERT_EQ(load.settings.credentialList.size(), 2u);
  EXPECT_EQ(load.settings.credentialList[1].appKey, "k2");
}

// Blocking and pacing came after files were out there: a file without them still recognises a
// block with the delivered markers, and an empty value turns that one check off.
TEST(DeploymentSettings, BlockingKeysMissingTakeTheirDefaultsEmptyTurnsOff) {
  // Three cases in one section: a key left out takes its default, an empty one stays empty and
  // retryTries takes the written 2. loginPageAddress is left out as well but comes back empty,
  // since the default rule does not reach it.
  TempFolder folder;
  ASSERT_TRUE(WriteWholeFile(DeploymentFilePath(folder.path()),
                             "[endpoints]\ntaobaoItemHost=127.0.0.1:8080\n"
                             "[blocking]\nverificationMarkers=\nretryTries=2\n"));
  const DeploymentLoad load = LoadDeploymentSettings(folder.path());
  const DeploymentSettings defaults = DefaultDeploymentSettings();
  EXPECT_FALSE(defaults.loginAddresses.empty());
  EXPECT_EQ(load.settings.loginAddresses, defaults.loginAddresses);
  EXPECT_EQ(load.settings.blockingStatuses, "429|403");
  EXPECT_EQ(load.settings.retryWaitSeconds, "30");
  EXPECT_EQ(load.settings.minimumIntervalSeconds, "0");
  EXPECT_EQ(load.settings.verificationMarkers, "") << "written empty: off";
  EXPECT_EQ(load.settings.retryTries, "2");
  EXPECT_EQ(load.settings.loginPageAddress, "") << "the older sections keep their rule";
  // The default file names every key, with its default.
  const std::string content = DefaultDeploymentContent();
  // Where a string ends in a line break the whole value is pinned: retryWaitSeconds=300 would not
  // match. loginAddresses ends in a bar instead, so only its first entry is fixed.
  for (const char* line :
       {"[blocking]\n", "loginAddresses=login.taobao.com|", "blockingStatuses=429|403\n", "retryWaitSeconds=30\n",
        "[pacing]\n", "minimumIntervalSeconds=0\n", "slowdownStartSeconds=3\n"}) {
    EXPECT_NE(content.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace pelgrane::app
