// The pieces the engines compose requests from, and their configured limits — checked without a
// server: address splitting, cookie texts, Set-Cookie → cookie-file lines, deadlines.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/com_http_fetch.h"
#include "net/header_lines.h"
#include "net/page_request.h"
#include "net/request_address.h"
#include "net/response_cookies.h"
#include "net/service_request.h"
#include "net/set_cookie_line.h"
#include "text/header_line.h"

namespace pelgrane::net {
namespace {

using std::chrono::milliseconds;

// One address and what ParseRequestAddress should make of it. In rows where parses is false, url,
// host and port are only fillers, because the test returns before comparing them.
struct AddressCase {
  const char* address;
  bool parses;
  const char* url;  // what libcurl is given
  const char* host;
  int port;
};

// GoogleTest finds this overload through the namespace of AddressCase, so it has to stay beside
// the type. Going through PrintToString on a std::string quotes the address and escapes bytes such
// as \xC4 in the test output.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << ::testing::PrintToString(std::string(c.address)); }

class RequestAddressSplit : public ::testing::TestWithParam<AddressCase> {};

TEST_P(RequestAddressSplit, GivesHostPortAndEncodedTarget) {
  const AddressCase& c = GetParam();
  const std::optional<RequestAddress> parts = ParseRequestAddress(c.address);
  // The assertion ends the test when the outcome differs from the row, so the field checks below
  // run only for an address that was expected to parse and did.
  ASSERT_EQ(parts.has_value(), c.parses) << c.address;
  if (!parts) return;
  EXPECT_EQ(parts->url, c.url);
  EXPECT_EQ(parts->host, c.host);
  EXPECT_EQ(parts->port, c.port);
}

// Accepted rows show the normal form: host in lower case, port always written out (80 for http,
// 443 for https), and "/" supplied when the path is missing, even before a query, so "?spm=1"
// becomes "/?spm=1". A space and bytes above ASCII are percent-encoded, while a fragment stays in
// url. Refused are port 0, a port that is not a number, user info before the host, an empty host
// and a scheme other than http or https.
INSTANTIATE_TEST_SUITE_P(
    Addresses, RequestAddressSplit,
    ::testing::Values(
        AddressCase{"http://Item.Taobao.com/item.htm?id=1", true, "http://item.taobao.com:80/item.htm?id=1",
                    "item.taobao.com", 80},
        AddressCase{"https://detail.tmall.com/x", true, "https://detail.tmall.com:443/x", "detail.tmall.com", 443},
        AddressCase{"HTTPS://h.example:8443", true, "https://h.example:8443/", "h.example", 8443},
        AddressCase{"http://h.example?spm=1", true, "http://h.example:80/?spm=1", "h.example", 80},
        AddressCase{"http://h.example/a b\xC4\xE3", true, "http://h.example:80/a%20b%C4%E3", "h.example", 80},
        AddressCase{"http://h.example/p#frag", true, "http://h.example:80/p#frag", "h.example", 80},
        AddressCase{"http://h.example:0/", false, "", "", 0}, AddressCase{"http://h.example:http/", false, "", "", 0},
        AddressCase{"http://user@h.example/", false, "", "", 0}, AddressCase{"http:///path", false, "", "", 0},
        AddressCase{"ftp://h.example/", false, "", "", 0}));

// One raw response head with the two texts drawn from it. Both functions get the same input, so
// each row also shows where their rules differ.
struct CookieTextCase {
  const char* rawHeaders;
  const char* pageText;
  const char* joinedText;
};

void PrintTo(const CookieTextCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.rawHeaders));
}

class ResponseCookieTexts : public ::testing::TestWithParam<CookieTextCase> {};

TEST_P(ResponseCookieTexts, FollowEachEnginesRule) {
  const CookieTextCase& c = GetParam();
  EXPECT_EQ(PageCookieText(c.rawHeaders), c.pageText);
  // The joined form is appended to the caller's string, so it starts empty here and the result
  // carries no leading separator.
  std::string joined;
  AppendJoinedCookieText(c.rawHeaders, joined);
  EXPECT_EQ(joined, c.joinedText);
}

// The page text closes each cookie with ";", while the joined text puts "; " only between cookies:
// a=1 and b=2 give "a=1;b=2;" and "a=1; b=2". Both drop attributes such as Path, and a head
// without cookies gives two empty texts.
INSTANTIATE_TEST_SUITE_P(
    Headers, ResponseCookieTexts,
    ::testing::Values(CookieTextCase{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", "", ""},
                      CookieTextCase{"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2; Path=/x\r\n",
                                     "a=1;b=2;", "a=1; b=2"},
                      // A deleted cookie (empty value) is left out of the joined text only.
                      CookieTextCase{
                          "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: gone=; Expires=Thu, 01 Jan 1970 "
                          "00:00:00 GMT\r\n",
                          "a=1;gone=;", "a=1"},
                      // A cookie without attributes keeps its value.
                      CookieTextCase{"HTTP/1.1 200 OK\r\nSet-Cookie: solo=7\r\n", "solo=7;", "solo=7"},
                      // The joined text's test respects letter case; the page text's does not.
                      CookieTextCase{"HTTP/1.1 200 OK\r\nset-cookie: low=1; Path=/\r\n", "low=1;", ""}));

// Existing text counts as an earlier cookie: "pre=0" is kept, then "; " and "a=1" follow, so a
// caller can collect cookies over several responses in one string.
TEST(ResponseCookieTexts, JoinedTextIsAppendedToWhatTheCallerGave) {
  std::string text = "pre=0";
  AppendJoinedCookieText("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\n", text);
  EXPECT_EQ(text, "pre=0; a=1");
}

struct SetCookieCase {
  const char* host;
  const char* setCookie;
  const char* line;  // "" = refused
};

void PrintTo(const SetCookieCase& c, std::ostream* out) { *out << ::testing::PrintToString(std::string(c.setCookie)); }

class SetCookieToFileLine : public ::testing::TestWithParam<SetCookieCase> {};

// A fixed clock makes the Max-Age row exact: 1700000000 + 60 gives the expiry 1700000060.
constexpr std::time_t kNow = 1'700'000'000;

TEST_P(SetCookieToFileLine, KeepsDomainPathAndLifetime) {
  const SetCookieCase& c = GetParam();
  EXPECT_EQ(NetscapeLineFromSetCookie(c.host, c.setCookie, kNow), c.line);
}

// The tab-separated fields are domain, subdomain flag, path, secure flag, expiry, name and value.
// Without Domain the cookie belongs to that host alone (FALSE); with it the leading dot goes and
// the flag is TRUE. Expiry 0 marks a session cookie, which is why an ended lifetime is written as
// 1: a 0 would keep the cookie alive. A Domain that does not cover the host, a missing "=" and an
// empty name are refused.
INSTANTIATE_TEST_SUITE_P(
    Cookies, SetCookieToFileLine,
    ::testing::Values(SetCookieCase{"item.taobao.com", "t=abc", "item.taobao.com\tFALSE\t/\tFALSE\t0\tt\tabc"},
                      SetCookieCase{"Item.Taobao.com", "t=abc; Path=/shop; Secure; HttpOnly",
                                    "#HttpOnly_item.taobao.com\tFALSE\t/shop\tTRUE\t0\tt\tabc"},
                      SetCookieCase{"item.taobao.com", "t=abc; Domain=.taobao.com; Max-Age=60",
                                    "taobao.com\tTRUE\t/\tFALSE\t1700000060\tt\tabc"},
                      SetCookieCase{"item.taobao.com", "t=abc; Expires=Fri, 31 Dec 2037 23:59:59 GMT",
                                    "item.taobao.com\tFALSE\t/\tFALSE\t2145916799\tt\tabc"},
                      // Max-Age wins over Expires; an ended lifetime becomes a date in the past.
                      SetCookieCase{"h.example", "t=; Expires=Fri, 31 Dec 2037 23:59:59 GMT; Max-Age=0",
                                    "h.example\tFALSE\t/\tFALSE\t1\tt\t"},
                      SetCookieCase{"h.example", "t=x; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
                                    "h.example\tFALSE\t/\tFALSE\t1\tt\tx"},
                      SetCookieCase{"item.taobao.com", "t=abc; Domain=tmall.com", ""},
                      SetCookieCase{"h.example", "novalue", ""}, SetCookieCase{"h.example", "=x", ""}));

TEST(EngineLimits, DefaultsAndGivenValues) {
  // PageRequest: 60 s when not given, 0 means at once.
  EXPECT_EQ(PreparePageRequest("h.example/", {})->deadline, milliseconds(60'000));
  PageRequestOptions page;
  page.timeoutSeconds = 5;
  EXPECT_EQ(PreparePageRequest("h.example/", page)->deadline, milliseconds(5'000));
  page.timeoutSeconds = 0;
  EXPECT_EQ(PreparePageRequest("h.example/", page)->deadline, milliseconds(0));
  // Refusal is an empty optional, so callers have to test the result before they use it.
  EXPECT_FALSE(PreparePageRequest(" \xA1\xA1 ", {}).has_value());

  // ServiceRequest: 90 s when not given or 0.
  EXPECT_EQ(PrepareServiceRequest("h.example/", {})->deadline, milliseconds(90'000));
  ServiceRequestOptions service;
  service.timeoutSeconds = 7;
  EXPECT_EQ(PrepareServiceRequest("h.example/", service)->deadline, milliseconds(7'000));
  service.method = "PUT";
  // The same address and timeout were accepted just above, so the method alone causes this
  // refusal.
  EXPECT_FALSE(PrepareServiceRequest("h.example/", service).has_value());

  // ComHttpFetch: 15 s per phase; the whole exchange is bounded by four phases.
  const std::optional<PreparedRequest> fetch = PrepareComHttpFetch("http://h.example/p.jpg", {});
  ASSERT_TRUE(fetch.has_value());
  EXPECT_EQ(fetch->transfer.idleLimit, milliseconds(15'000));
  // The limits are multiples of the 15 s phase: connecting gets two phases, 30 s, and the whole
  // exchange four, 60 s.
  EXPECT_EQ(fetch->transfer.connectLimit, milliseconds(30'000));
  EXPECT_EQ(fetch->deadline, milliseconds(60'000));
  ComFetchOptions com;
  com.timeoutSeconds = 2;
  EXPECT_EQ(PrepareComHttpFetch("http://h.example/p.jpg", com)->transfer.idleLimit, milliseconds(2'000));
  // Unlike the page and service engines, which accept "h.example/" above, this one needs the
  // scheme in the address.
  EXPECT_FALSE(PrepareComHttpFetch("h.example/p.jpg", {}).has_value());
}

// Line breaks from any input (address, cookie text, a value in the caller's header text) never
// reach a request head: every line the transfer sends is free of CR and LF, and no input
// starts a header line of its own.
TEST(HeaderGuard, NoInputStartsAHeaderLine) {
  // If the line break survived, the rest of this text would stand as a header line of its own.
  const std::string injected = "\r\nX-Injected: 1";
  PageRequestOptions page;
  PageRequestOptions pageCookie;
  pageCookie.cookie = "a=1" + injected;
  PageRequestOptions pageHeaders;
  // The bare CR sits inside one line that ends properly with CR LF. It must neither stay in the
  // line nor count as a line end, since the second half would then become a header.
  pageHeaders.headers = "Referer: http://r.example/\rX-Injected: 2\r\n";
  ServiceRequestOptions service;
  ServiceRequestOptions serviceCookie;
  serviceCookie.cookie = "a=1" + injected;
  // The same cookie text with storeCookies set takes the path that merges it with the store's
  // cookies, so storeCookie is checked below as well as the header lines.
  ServiceRequestOptions storedCookie = serviceCookie;
  storedCookie.storeCookies = true;
  ComFetchOptions com;
  com.referer = "http://r.example/" + injected;
  com.cookie = "a=1" + injected;

  const std::string address = "http://h.example/p?id=1" + injected;
  const std::pair<const char*, std::optional<PreparedRequest>> cases[] = {
      {"page address", PreparePageRequest(address, page)},
      {"page cookie", PreparePageRequest("http://h.example/", pageCookie)},
      {"page header text with a bare CR", PreparePageRequest("http://h.example/", pageHeaders)},
      {"service address", PrepareServiceRequest(address, service)},
      {"service cookie", PrepareServiceRequest("http://h.example/", serviceCookie)},
      {"service cookie merged into the store's", PrepareServiceRequest("http://h.example/", storedCookie)},
      {"fetch referer and cookie", PrepareComHttpFetch("http://h.example/", com)},
  };
  for (const auto& [name, prepared] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(prepared.has_value());
    for (const std::string& line : prepared->transfer.headerLines) {
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
      // rfind with position 0 matches only at the start of the line. The injected words may remain
      // inside a value, as in "a=1X-Injected: 1"; they just may not begin a line.
      EXPECT_NE(line.rfind("X-Injected", 0), 0u) << line;
    }
    EXPECT_EQ(prepared->transfer.storeCookie.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(prepared->transfer.url.find_first_of("\r\n"), std::string::npos);
  }
  // CR and LF are removed, not replaced by a space, so the four letters close up to "abcd". The
  // one line break left is the ending that HeaderLine adds.
  EXPECT_EQ(text::HeaderLine("Referer", "a\r\nb\rc\nd"), "Referer: abcd\r\n");
}

// An address refers to itself without its fragment, as the fragment is never sent.
TEST(HeaderGuard, OwnAddressRefersWithoutItsFragment) {
  const std::string address = "http://h.example/p?a=1#bd";
  // No referer is given, so each engine falls back to the request's own address. The header name
  // is part of each case because the fetch engine spells it "Referrer".
  const std::pair<std::string, std::optional<PreparedRequest>> cases[] = {
      {"Referer: ", PreparePageRequest(address, {})},
      {"Referer: ", PrepareServiceRequest(address, {})},
      {"Referrer: ", PrepareComHttpFetch(address, {})},
  };
  for (const auto& [name, prepared] : cases) {
    ASSERT_TRUE(prepared.has_value());
    const auto& lines = prepared->transfer.headerLines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), name + "http://h.example/p?a=1"), lines.end()) << name;
  }
}

// A cookie text given by the caller replaces the store's cookies instead of adding to them, unless
// a service request also sets storeCookies.
TEST(EngineLimits, CookieStoreUseFollowsTheCookieText) {
  PageRequestOptions page;
  EXPECT_TRUE(PreparePageRequest("h.example/", page)->transfer.useCookieStore);
  page.cookie = "a=1";
  const PreparedRequest own = *PreparePageRequest("h.example/", page);
  EXPECT_FALSE(own.transfer.useCookieStore);
  // Not sending the store's cookies does not stop the response's cookies from being saved: the
  // host named here is the one they are stored for.
  EXPECT_EQ(own.transfer.storeResponseCookiesForHost, "h.example");

  ServiceRequestOptions service;
  service.cookie = "a=1";
  EXPECT_FALSE(PrepareServiceRequest("h.example/", service)->transfer.useCookieStore);
  service.storeCookies = true;
  EXPECT_TRUE(PrepareServiceRequest("h.example/", service)->transfer.useCookieStore);

  // The fetch engine stays away from the store even when no cookie text is given.
  EXPECT_FALSE(PrepareComHttpFetch("http://h.example/", {})->transfer.useCookieStore);
}

}  // namespace
}  // namespace pelgrane::net
