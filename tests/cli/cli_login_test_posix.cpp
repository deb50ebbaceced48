// pelgrane-cli --login and --logout as separate processes with the real browser (this
// system's Chromium, headless): the login survives into the next process, which lists a shop the
// marketplace shows only to logged-in visitors, and logging out forgets it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>

#include "cli/cli_run.h"
#include "login/browser_user.h"
#include "support/child_process.h"
#include "support/cli_fixture.h"
#include "support/paged_result_page.h"
#include "world/login_page.h"
#include "world/test_world.h"

namespace pelgrane::cli {
namespace {

using pelgrane::testing::ReadFile;

// Drives the real program over one home folder against the loopback world, whose shop pages are
// turned away unless the request carries the session cookie. SetUp gives the login page and the
// interstitial the same cookie name and value, so logging in is what opens the shop. RunProgram
// starts a process, lets a callback play the user in the browser, then collects the exit status
// and both streams; ListShop runs a listing through it. What one process leaves in home_ is what
// the next one finds, so login, listing and logout depend on their order.
constexpr const char* kSession = "session-7f3a9c";

class CliLoginTest : public pelgrane::testing::CliFixture {
 protected:
  void SetUp() override {
    world_ = std::make_unique<world::TestWorld>(std::string());
    shop_ = world_->HttpsHost();
    world::ServeLoginPage(*world_, {"cookie2", kSession});
    world_->Route("GET", "/" + shop_ + "/search.htm", [](const httplib::Request& request, httplib::Response& response) {
      // A request without pageNum is answered as page 1.
      const int page = request.has_param("pageNum") ? std::stoi(request.get_param_value("pageNum")) : 1;
      response.set_content(pelgrane::testing::PagedResultPage(page), "text/html");
    });
    // Visitors without the session cookie meet the login page, as the marketplace's shops do.
    world_->ServeInterstitial({world::InterstitialKind::LoginRedirect, 0, "cookie2", kSession});
    wrapper_ = pelgrane::testing::WriteHeadlessBrowserWrapper(root_);
    // GoogleTest skips the test body after a fatal failure in SetUp, so without a browser no
    // process is started.
    ASSERT_FALSE(wrapper_.empty()) << "no Chromium on PATH: scripts/install-deps.sh installs it";
    // A single try after a 0.05 s wait keeps the listing that is blocked after the logout short.
    WriteDeployment(*world_, "/cfg/item", "loginPageAddress=" + world::LoginPageAddress(*world_) + "\n",
                    "[blocking]\nloginAddresses=/member/login.jhtml\nretryWaitSeconds=0.05\nretryWaitMaxSeconds=0.1\n"
                    "retryTries=1\n[login]\nbrowserProgram=" +
                        wrapper_.string() + "\n");
    WriteCredentials();
  }

  struct Ran {
    int status;
    std::string out;
    std::string err;
  };
  // One pelgrane-cli process in the home folder; `whileRunning` plays the user meanwhile.
  Ran RunProgram(std::vector<std::string> args, const std::function<void()>& whileRunning = {}) {
    // The arguments are taken by value, so putting --home in front changes only this call's own
    // list.
    args.insert(args.begin(), {"--home", home_.string()});
    const std::filesystem::path err = root_ / "err.txt";
    const std::filesystem::path out = root_ / "out.txt";
    // The file for stderr comes before the one for stdout; both are paths, so swapping them would
    // still compile.
    pelgrane::testing::ChildProcess program(PELGRANE_CLI_PROGRAM, args, err, out);
    EXPECT_TRUE(program.started());
    // Has to run before Wait: a --login process ends only after the user has logged in or closed
    // the window, which is what the callback does.
    if (whileRunning) whileRunning();
    const int status = program.Wait();
    return {status, ReadFile(out), ReadFile(err)};
  }

  Ran ListShop() {
    // Removes an earlier run's list, so that a listing that writes nothing cannot pass with old
    // ids.
    std::filesystem::remove(root_ / "list.txt");
    return RunProgram(
        {"--mode", "shop", "https://" + shop_ + "/index.htm", "--export-list", (root_ / "list.txt").string()});
  }

  std::unique_ptr<world::TestWorld> world_;
  std::string shop_;
  std::filesystem::path wrapper_;
};

TEST_F(CliLoginTest, TheLoginOfOneProcessListsTheShopInTheNextUntilLoggedOut) {
  const Ran login = RunProgram({"--login"}, [this] {
    pelgrane::testing::BrowserUser user(home_ / "browser-profile");
    // ASSERT_TRUE returns from the lambda alone: RunProgram still waits for the process, and the
    // status check after it decides whether the test goes on.
    ASSERT_TRUE(user.WaitForLoginForm());
    ASSERT_TRUE(user.LogIn("tester"));
  });
  ASSERT_EQ(login.status, kExitDone) << login.err;
  EXPECT_NE(login.err.find("已导入 3 个 Cookie（127.0.0.1）"), std::string::npos) << login.err;
  const std::filesystem::path saved = home_ / "cookies.txt";
  struct stat info {};
  ASSERT_EQ(::stat(saved.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 lets only the owner read
  // and write the file, which holds the session value as plain text. The profile folder below also
  // needs the owner's execute bit to be entered, hence 0700.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(ReadFile(saved).find(std::string("\tcookie2\t") + kSession), std::string::npos);
  ASSERT_EQ(::stat((home_ / "browser-profile").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The browser's own requests (its favicon) met the login page before the login: not counted.
  const int turnedAwayBefore = world_->TurnedAway();
  const Ran listed = ListShop();
  EXPECT_EQ(listed.status, kExitDone) << listed.err;
  EXPECT_EQ(IdsInList(root_ / "list.txt"),
            (std::multiset<std::string>{"9101", "9102", "9201", "9202", "9301", "9302"}));
  EXPECT_EQ(pelgrane::testing::BrowserStarts(root_), 1) << "the saved login needs no browser";
  // An unchanged count shows that no page of this listing met the login page, not even one that a
  // retry then got through.
  EXPECT_EQ(world_->TurnedAway(), turnedAwayBefore);
  for (const std::string& text : {login.out, login.err, listed.out, listed.err}) {
    EXPECT_EQ(text.find(kSession), std::string::npos) << "a cookie value was shown";
  }

  const Ran logout = RunProgram({"--logout"});
  EXPECT_EQ(logout.status, kExitDone) << logout.err;
  EXPECT_FALSE(std::filesystem::exists(saved));
  EXPECT_FALSE(std::filesystem::exists(home_ / "browser-profile"));
  EXPECT_NE(ListShop().status, kExitDone) << "logged out, the shop shows the login page again";
  EXPECT_GT(world_->TurnedAway(), turnedAwayBefore);
}

TEST_F(CliLoginTest, NoLoginOrNoBrowserExitsOneAndSaysWhy) {
  const Ran closed = RunProgram({"--login"}, [this] {
    pelgrane::testing::BrowserUser user(home_ / "browser-profile");
    ASSERT_TRUE(user.WaitForLoginForm());
    ASSERT_TRUE(user.CloseWindow());
  });
  EXPECT_EQ(closed.status, kExitNothingWritten);
  EXPECT_NE(closed.err.find("浏览器已关闭，但没有登录"), std::string::npos) << closed.err;
  EXPECT_FALSE(std::filesystem::exists(home_ / "cookies.txt"));

  // No browserProgram and nothing on PATH.
  WriteDeployment(*world_, "/cfg/item", "loginPageAddress=" + world::LoginPageAddress(*world_) + "\n",
                  "[login]\nbrowserProgram=\n");
  // Copied into a string because setenv may invalidate the pointer getenv returned. PATH must be
  // set here, as a string cannot be built from null.
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", (root_ / "empty").c_str(), 1);
  // The child inherits the changed PATH. It is put back before the results are checked, and
  // RunProgram has no fatal assertion of its own that could skip that.
  const Ran missing = RunProgram({"--login"});
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(missing.status, kExitNothingWritten);
  // The message has to name the setting that the user can fill in.
  EXPECT_NE(missing.err.find("browserProgram"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace pelgrane::cli
