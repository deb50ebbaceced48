// The login kept between starts: what a later start gets back from cookies.txt, a file others
// may read refused, and logging out forgetting everything.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "login/saved_login.h"
#include "net/cookie_store.h"
#include "platform/private_file.h"
#include "platform/utf8_path.h"
#include "support/owner_only_file.h"
#include "support/temp_folder.h"

namespace pelgrane::login {
namespace {

// The cookie store is shared by the whole process, so it is emptied on both sides of each test;
// otherwise cookies of one test would turn up in the next one's export.
class SavedLoginTest : public ::testing::Test {
 protected:
  void SetUp() override { net::ClearCookies(); }
  void TearDown() override { net::ClearCookies(); }

  // Makes two lists comparable whatever order their lines come in.
  static std::string Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return joined;
  }

  testing::TempFolder home_;
};

TEST_F(SavedLoginTest, ALaterStartGetsTheLiveCookiesBackFromAPrivateFile) {
  // One day ahead, so `unb` is still live when the file is read back. The other live cookie has
  // expiry 0, which marks a session cookie; 1000 is a time in 1970 and long past.
  const long long later = static_cast<long long>(std::time(nullptr)) + 86400;
  const std::string live =
      "#HttpOnly_.taobao.com\tTRUE\t/\tFALSE\t0\tcookie2\tsession-value\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t" +
      std::to_string(later) + "\tunb\t2200001234\n";
  net::ImportCookies(live + ".taobao.com\tTRUE\t/\tFALSE\t1000\told\tgone\n");
  ASSERT_EQ(SaveLogin(home_.path()), "");
  const platform::PrivateFileRead read = platform::ReadPrivateFile(CookieFilePath(home_.path()));
  ASSERT_EQ(read.status, platform::PrivateFileStatus::Read);
  EXPECT_EQ(read.content.find("\told\t"), std::string::npos) << "an expired cookie is not saved";

  // The next start: an empty store, then the file. An expired line written by hand stays out.
  net::ClearCookies();
  // Appending leaves the permissions SaveLogin gave the file, so the load is not refused for them.
  // The added line also ends in \r\n, unlike the ones in `live`, and must still cause no problem.
  std::ofstream(CookieFilePath(home_.path()), std::ios::app) << ".taobao.com\tTRUE\t/\tFALSE\t1000\tstale\tx\r\n";
  EXPECT_TRUE(LoadSavedLogin(home_.path()).empty());
  std::vector<std::string> expected;
  // Cuts `live` into lines without their newline, the form ExportCookies returns. It ends in a
  // newline, so find succeeds for each line and `start` finally reaches the size.
  for (std::size_t start = 0; start < live.size();) {
    const std::size_t end = live.find('\n', start);
    expected.push_back(live.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(Sorted(net::ExportCookies()), Sorted(expected));
}

TEST_F(SavedLoginTest, NothingToSaveMakesNoFileAndAMissingFileIsNoProblem) {
  // SetUp has emptied the store, so this save succeeds without writing anything.
  EXPECT_EQ(SaveLogin(home_.path()), "");
  EXPECT_FALSE(std::filesystem::exists(CookieFilePath(home_.path())));
  EXPECT_TRUE(LoadSavedLogin(home_.path()).empty());
}

TEST_F(SavedLoginTest, AFileOthersMayReadIsRefusedWholeAndTheProblemNamesTheFix) {
  for (const testing::OpeningToOthers& way : testing::WaysToOpenToOthers()) {
    net::ClearCookies();
    const std::filesystem::path file = CookieFilePath(home_.path());
    // From the second round on, the file is the private one saved by the round before; it gets its
    // old content again and `way` then opens it to others.
    std::ofstream(file, std::ios::trunc) << ".taobao.com\tTRUE\t/\tFALSE\t0\tcookie2\tsecret-value\n";
    ASSERT_TRUE(way.apply(file)) << way.name;
    const std::vector<std::string> problems = LoadSavedLogin(home_.path());
    ASSERT_EQ(problems.size(), 1u) << way.name;
    EXPECT_NE(problems[0].find("cookies.txt"), std::string::npos) << problems[0];
    const std::string fix = platform::MakePrivateCommand("'" + platform::Utf8FromPath(file) + "'");
    EXPECT_NE(problems[0].find(fix), std::string::npos) << problems[0];
    // The problem is shown to the user, so it may name the file but must not repeat a cookie's
    // value.
    EXPECT_EQ(problems[0].find("secret-value"), std::string::npos);
    EXPECT_TRUE(net::ExportCookies().empty()) << way.name;

    // Saving over it makes it private again, with the store's cookies only.
    net::ImportCookies(".taobao.com\tTRUE\t/\tFALSE\t0\tfresh\tvalue\n");
    ASSERT_EQ(SaveLogin(home_.path()), "") << way.name;
    const platform::PrivateFileRead read = platform::ReadPrivateFile(file);
    EXPECT_EQ(read.status, platform::PrivateFileStatus::Read) << way.name;
    EXPECT_EQ(read.content.find("secret-value"), std::string::npos);
  }
}

TEST_F(SavedLoginTest, LoggingOutEmptiesTheStoreAndDeletesTheFileAndTheProfile) {
  net::ImportCookies(".taobao.com\tTRUE\t/\tFALSE\t0\tcookie2\tv\n");
  ASSERT_EQ(SaveLogin(home_.path()), "");
  std::filesystem::create_directories(BrowserProfileFolder(home_.path()) / "Default");
  // A file inside a subfolder, so the profile goes away only if Logout deletes it with all its
  // contents.
  std::ofstream(BrowserProfileFolder(home_.path()) / "Default" / "Cookies") << "browser's own";
  EXPECT_TRUE(Logout(home_.path()).empty());
  EXPECT_TRUE(net::ExportCookies().empty());
  EXPECT_FALSE(std::filesystem::exists(CookieFilePath(home_.path())));
  EXPECT_FALSE(std::filesystem::exists(BrowserProfileFolder(home_.path())));
  // A second logout has nothing left to delete and says nothing.
  EXPECT_TRUE(Logout(home_.path()).empty());
}

}  // namespace
}  // namespace pelgrane::login
