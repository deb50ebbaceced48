// Logging in through the real browser (this system's Chromium, headless) against the test
// world's login page: the test plays the user over the browser's debugging port.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <sstream>

#include "login/browser_cookies.h"
#include "login/browser_login.h"
#include "login/browser_user.h"
#include "net/cookie_store.h"
#include "net/page_request.h"
#include "support/stored_cookies.h"
#include "support/temp_folder.h"
#include "world/login_page.h"
#include "world/test_world.h"

namespace pelgrane::login {
namespace {

// Each test gets its own temporary folder, browser profile and login site. The cookie store is not
// part of the fixture but shared by the whole process, so it is emptied both before and after a
// test.
class BrowserLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net::ClearCookies();
    wrapper_ = testing::WriteHeadlessBrowserWrapper(folder_.path());
    ASSERT_FALSE(wrapper_.empty()) << "no Chromium on PATH: scripts/install-deps.sh installs it";
    world::ServeLoginPage(world_);
  }
  void TearDown() override { net::ClearCookies(); }

  LoginRequest Request() const {
    LoginRequest request;
    request.browser = wrapper_;
    // The same folder comes back on every call within a test, so a second login reuses the first
    // one's profile. The tests hand this same path to BrowserUser, and the two must stay equal for
    // the user to find the browser.
    request.profileFolder = folder_.path() / "browser-profile";
    request.loginPageAddress = world::LoginPageAddress(world_);
    request.cookieNames = {"unb", "_nk_"};
    // The world's hosts carry ports, which MarketplaceDomains strips, so cookies are matched by
    // host alone.
    request.domains = MarketplaceDomains({world_.HttpHost(), world_.HttpsHost()});
    return request;
  }

  // Members are destroyed in reverse order, so the folder outlives the world declared after it.
  testing::TempFolder folder_;
  world::TestWorld world_{std::string()};
  std::filesystem::path wrapper_;
};

// Whether anything listens on `port` at an address other than loopback (Linux's socket table).
bool ListensBeyondLoopback(int port) {
  char hexPort[8];
  // The socket table writes ports as four upper-case hex digits, so 9222 is looked for as 2406.
  std::snprintf(hexPort, sizeof hexPort, "%04X", port);
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream file(table);
    std::string line;
    // The first line holds the column headings. If a table cannot be opened, the reads fail and it
    // simply adds no sockets.
    std::getline(file, line);
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const std::size_t colon = local.find(':');
      if (state != "0A" || local.substr(colon + 1) != hexPort) continue;  // 0A: listening
      const std::string address = local.substr(0, colon);
      if (address != "0100007F" && address != "00000000000000000000000001000000") return true;
    }
  }
  return false;
}

TEST_F(BrowserLoginTest, TheUserLogsInAndTheMarketplacesCookiesReachTheStore) {
  BrowserLogin login(Request());
  const auto started = std::chrono::steady_clock::now();
  // Run blocks until the login ends, so it gets its own thread while this one plays the user. The
  // future of std::async waits in its destructor, and login is declared before it, so the
  // reference the thread holds stays valid even when an assertion leaves the test early.
  auto outcome = std::async(std::launch::async, [&login] { return login.Run(); });
  testing::BrowserUser user(folder_.path() / "browser-profile");
  ASSERT_TRUE(user.WaitForLoginForm());
  // This has to be asked while the form is open, because the port is only there as long as the
  // browser runs.
  EXPECT_FALSE(ListensBeyondLoopback(user.Port())) << "the debugging port must listen on 127.0.0.1 only";
  ASSERT_TRUE(user.LogIn("tester"));
  // get() would wait without limit; the bounded wait turns a login that does not end into a
  // failure at this line.
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const LoginOutcome result = outcome.get();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  // The time includes starting the browser and the scripted user's steps, not just the import.
  RecordProperty("LoginToImportMilliseconds", static_cast<int>(took.count()));
  std::printf("login to cookies imported: %lld ms\n", static_cast<long long>(took.count()));

  EXPECT_EQ(result.end, LoginEnd::LoggedIn) << result.message;
  // The three are cookie2, unb and _nk_; the othersite cookie is left out of the count as well as
  // out of the store.
  EXPECT_EQ(result.cookiesImported, 3) << result.message;
  EXPECT_EQ(result.sites, std::vector<std::string>{"127.0.0.1"});
  EXPECT_NE(result.message.find("3 个 Cookie"), std::string::npos) << result.message;
  // The message may say how many cookies came over but must not show the session cookie's value.
  EXPECT_EQ(result.message.find("session-7f3a9c"), std::string::npos);
  // Domain, path, the HttpOnly mark and the expiry came over; the second site's cookie did not.
  EXPECT_EQ(testing::StoredCookieLines("cookie2"),
            std::vector<std::string>{"#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tcookie2\tsession-7f3a9c"});
  ASSERT_EQ(testing::StoredCookieLines("unb").size(), 1u);
  // rfind with position 0 matches only at the start, so this checks the line up to the expiry and
  // leaves the expiry, name and value open.
  EXPECT_EQ(testing::StoredCookieLines("unb")[0].rfind("#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t", 0), 0u)
      << testing::StoredCookieLines("unb")[0];
  EXPECT_EQ(testing::StoredCookieLines("_nk_").size(), 1u);
  EXPECT_TRUE(testing::StoredCookieLines("othersite").empty());

  // The store's cookies go with the next request to the marketplace.
  world_.ClearRequests();
  net::PageRequestOptions options;
  net::PageRequest("http://" + world_.HttpHost() + "/_world/echo", options);
  const std::vector<world::RecordedRequest> requests = world_.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().Header("Cookie").find("cookie2=session-7f3a9c"), std::string::npos);

  // The profile is kept: while the site's login lasts (its lasting cookies; the browser drops
  // the session's), the next login needs nobody at the form.
  net::ClearCookies();
  // No BrowserUser takes part and Run is called on the test's own thread, so it has to end by
  // itself. The store was emptied just before, so the unb cookie found below can only come from
  // this second login.
  const LoginOutcome again = BrowserLogin(Request()).Run();
  EXPECT_EQ(again.end, LoginEnd::LoggedIn) << again.message;
  EXPECT_EQ(testing::StoredCookieLines("unb").size(), 1u);
}

// A cookie stored beforehand must be the whole content of the store afterwards, which shows that
// nothing was imported and nothing was cleared.
TEST_F(BrowserLoginTest, ABrowserClosedWithoutALoginChangesNothing) {
  net::ImportCookies("127.0.0.1\tFALSE\t/\tFALSE\t0\tearlier\tkept\n");
  BrowserLogin login(Request());
  auto outcome = std::async(std::launch::async, [&login] { return login.Run(); });
  testing::BrowserUser user(folder_.path() / "browser-profile");
  ASSERT_TRUE(user.WaitForLoginForm());
  ASSERT_TRUE(user.CloseWindow());
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const LoginOutcome result = outcome.get();
  EXPECT_EQ(result.end, LoginEnd::NotLoggedIn);
  EXPECT_NE(result.message.find("没有登录"), std::string::npos) << result.message;
  EXPECT_EQ(net::ExportCookies(), std::vector<std::string>{"127.0.0.1\tFALSE\t/\tFALSE\t0\tearlier\tkept"});
}

// Nobody fills in the form in either round, so Finish ends as NotLoggedIn, while Cancel reports
// its own outcome. Both rounds use the same profile folder, so the first browser must have let go
// of it before the second starts.
TEST_F(BrowserLoginTest, FinishAndCancelEndTheWaitAndCloseTheBrowser) {
  for (const bool cancel : {false, true}) {
    BrowserLogin login(Request());
    auto outcome = std::async(std::launch::async, [&login] { return login.Run(); });
    testing::BrowserUser user(folder_.path() / "browser-profile");
    ASSERT_TRUE(user.WaitForLoginForm());
    if (cancel) {
      login.Cancel();
    } else {
      login.Finish();
    }
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(outcome.get().end, cancel ? LoginEnd::Cancelled : LoginEnd::NotLoggedIn);
    EXPECT_TRUE(net::ExportCookies().empty());
  }
  // One start for each round: neither call may launch the browser again.
  EXPECT_EQ(testing::BrowserStarts(folder_.path()), 2);
}

// Run is called directly here because each case must end without a user. An empty path means no
// browser was found, and the message names the browserProgram setting; a path that cannot be
// started is a failure whose message names the program.
TEST_F(BrowserLoginTest, NoBrowserOrOneThatCannotStartIsSaidPlainly) {
  LoginRequest request = Request();
  request.browser.clear();
  LoginOutcome result = BrowserLogin(request).Run();
  EXPECT_EQ(result.end, LoginEnd::NoBrowser);
  EXPECT_NE(result.message.find("browserProgram"), std::string::npos) << result.message;

  request.browser = folder_.path() / "no-such-browser";
  result = BrowserLogin(request).Run();
  EXPECT_EQ(result.end, LoginEnd::BrowserFailed);
  EXPECT_NE(result.message.find("no-such-browser"), std::string::npos) << result.message;

  // A program that is no browser: it ends at once without a port.
  request.browser = "/bin/true";
  result = BrowserLogin(request).Run();
  EXPECT_EQ(result.end, LoginEnd::BrowserFailed);
  EXPECT_TRUE(net::ExportCookies().empty());
}

}  // namespace
}  // namespace pelgrane::login
