// Which of the browser's cookies belong to the marketplace, and how each becomes a line of the
// cookie file the request store and libcurl read.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "login/browser_cookies.h"

namespace pelgrane::login {
namespace {

// Scheme, path and port are dropped and letters lowered. Each host is followed by its parents,
// stopping before a single label: item.taobao.com gives taobao.com but not com. A name already
// listed is not repeated, so login.taobao.com adds only itself. An IP address has no parents, and
// an empty entry gives nothing.
TEST(MarketplaceDomainsTest, HostsAndAddressesGiveThemselvesAndTheirParentsDownToTwoLabels) {
  EXPECT_EQ(MarketplaceDomains({"item.taobao.com", "https://login.taobao.com/member/login.jhtml", "detail.tmall.com",
                                "127.0.0.1:8443", "", "HWS.M.Taobao.com", "localhost"}),
            (std::vector<std::string>{"item.taobao.com", "taobao.com", "login.taobao.com", "detail.tmall.com",
                                      "tmall.com", "127.0.0.1", "hws.m.taobao.com", "m.taobao.com", "localhost"}));
}

TEST(MarketplaceDomainsTest, ACookieBelongsOnlyToADomainNamedExactly) {
  // The list becomes item.taobao.com, taobao.com and 127.0.0.1. A leading dot and letter case are
  // ignored in the comparison, but a shared ending is not enough: login.taobao.com is refused
  // although its parent is listed.
  const std::vector<std::string> domains = MarketplaceDomains({"item.taobao.com", "127.0.0.1:80"});
  const struct {
    const char* cookieDomain;
    bool belongs;
  } cases[] = {
      {".taobao.com", true},
      {"taobao.com", true},
      {"item.taobao.com", true},
      {".TAOBAO.com", true},
      {"127.0.0.1", true},
      {"login.taobao.com", false},
      {".com", false},
      {"eviltaobao.com", false},
      {"taobao.com.evil", false},
      {"localhost", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMarketplaceCookie(c.cookieDomain, domains), c.belongs) << c.cookieDomain;
}

TEST(BrowserCookiesTest, TheBrowsersAnswerBecomesCookieFileLines) {
  const boost::json::value answer = boost::json::parse(R"({"cookies": [
    {"name": "cookie2", "value": "abc", "domain": ".taobao.com", "path": "/", "expires": -1, "session": true,
     "httpOnly": true, "secure": true},
    {"name": "_nk_", "value": "tester", "domain": "login.taobao.com", "path": "", "expires": 1900000000.4,
     "session": false, "httpOnly": false, "secure": false},
    {"name": "bad", "value": "a\tb", "domain": "taobao.com", "path": "/", "expires": 0},
    {"name": "", "value": "nameless", "domain": "taobao.com"},
    {"value": "no name", "domain": "taobao.com"},
    "not a cookie"
  ]})");
  // Of the six entries, the one with an empty name, the one without a name and the plain string
  // are dropped. The cookie with a tab in its value is still read here; it is turned away only
  // when its line is composed.
  const std::vector<BrowserCookie> cookies = CookiesFromAnswer(answer);
  ASSERT_EQ(cookies.size(), 3u);
  // The leading dot gives the first TRUE, the flag for subdomains, and the session cookie's expiry
  // of -1 is written as 0.
  EXPECT_EQ(NetscapeCookieLine(cookies[0]), "#HttpOnly_.taobao.com\tTRUE\t/\tTRUE\t0\tcookie2\tabc");
  // An empty path becomes "/", and the fractional expiry 1900000000.4 is rounded up to 1900000001.
  EXPECT_EQ(NetscapeCookieLine(cookies[1]), "login.taobao.com\tFALSE\t/\tFALSE\t1900000001\t_nk_\ttester");
  // A tab or line break in a field would split the line into other cookies.
  EXPECT_EQ(NetscapeCookieLine(cookies[2]), "");
  EXPECT_TRUE(CookiesFromAnswer(boost::json::parse(R"({"nothing": 1})")).empty());
}

TEST(BrowserCookiesTest, ALoginCookieCountsOnlyWithAValueOnAMarketplaceDomain) {
  // Blanks around a name are trimmed, and the empty pieces between commas are dropped.
  const std::vector<std::string> names = CookieNameList(" unb , _nk_,,");
  EXPECT_EQ(names, (std::vector<std::string>{"unb", "_nk_"}));
  const std::vector<std::string> domains = MarketplaceDomains({"item.taobao.com"});
  // Each of the three refusals below changes one thing in this accepted cookie: its value, its
  // domain or its name.
  EXPECT_TRUE(HasLoginCookie({{"unb", "22", ".taobao.com", "/"}}, names, domains));
  EXPECT_FALSE(HasLoginCookie({{"unb", "", ".taobao.com", "/"}}, names, domains));
  EXPECT_FALSE(HasLoginCookie({{"unb", "22", ".example.com", "/"}}, names, domains));
  EXPECT_FALSE(HasLoginCookie({{"cna", "22", ".taobao.com", "/"}}, names, domains));
}

}  // namespace
}  // namespace pelgrane::login
