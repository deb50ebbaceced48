// PageRequest against the loopback world: the request exactly as it arrives, addresses,
// response texts, redirects, conversion, HTTPS and the proxy.
#include <gtest/gtest.h>

#include "net/network_setup.h"
#include "net/page_request.h"
#include "net_test_support.h"
#include "text/charset.h"

namespace pelgrane::net {
namespace {

using testing::HeaderList;
using testing::HeadersWithoutHost;
using testing::NetTest;
using testing::World;

// One row of the wire table: the options given to PageRequest and the request that must arrive.
// Besides "@", the expected values may hold "#accept" and "#agent", which the test replaces with
// the engine's own constants.
struct WireCase {
  const char* name;
  int method;
  const char* headers;
  const char* body;
  const char* cookie;
  const char* expectedMethod;
  // Expected header lines after Host; "@" stands for the request's own address.
  HeaderList expected;
  const char* expectedBody;
};

// Lets gtest name a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

class PageRequestWire : public NetTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(PageRequestWire, SendsExactlyTheComposedRequest) {
  const WireCase& c = GetParam();
  // The path is served for both methods, so a wrong method still gets an answer and shows up in
  // the method check below.
  Serve("GET", "/wire", "ok");
  Serve("POST", "/wire", "ok");
  const std::string address = Http("/wire?case=1");
  PageRequestOptions options;
  options.method = c.method;
  options.headers = c.headers;
  options.postBody = c.body;
  options.cookie = c.cookie;
  EXPECT_EQ(PageRequest(address, options), "ok");

  // Also fails when the engine sent more than one request for the call.
  const world::RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.method, c.expectedMethod);
  EXPECT_EQ(request.target, "/wire?case=1");
  EXPECT_EQ(request.version, "HTTP/1.1");
  // Stops the test here, since front() on an empty list is undefined.
  ASSERT_FALSE(request.headers.empty());
  EXPECT_EQ(request.headers.front().first, "Host");
  // The parameter is const and the address holds a port known only at run time, so the
  // placeholders are filled in on a copy.
  HeaderList expected = c.expected;
  for (auto& header : expected) {
    if (header.second == "@") header.second = address;
    // The constant is a whole header line with its name and line end, while the record holds bare
    // values, so only the value part is compared.
    if (header.second == "#accept") header.second = testing::HeaderLineValue(kPageRequestAccept);
    if (header.second == "#agent") header.second = kPageRequestAgent;
  }
  // Comparing the full lists checks order, spelling and duplicates at once, and a header that was
  // not expected fails as well.
  EXPECT_EQ(HeadersWithoutHost(request), expected);
  EXPECT_EQ(request.body, c.expectedBody);
}

// The rows share one order. The default User-Agent leads unless the caller's text has its own, and
// the caller's lines follow as given. Then come the missing defaults: Accept, Referer,
// Accept-Language. Content-Type, Content-Length and Cookie close the list. In PostWithBody the
// length 9 counts the bytes of "a=1&b=%E4" as sent, so the escape is three bytes. RefererNo is a
// switch in the header text: it suppresses the default Referer and is not sent itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageRequestWire,
    ::testing::Values(
        WireCase{"DefaultLines",
                 0,
                 "",
                 "",
                 "",
                 "GET",
                 {{"User-Agent", "#agent"}, {"Accept", "#accept"}, {"Referer", "@"}, {"Accept-Language", "zh-cn"}},
                 ""},
        // The stock document request: its own Accept, Referer and agent stay single.
        WireCase{"StockRequest",
                 0,
                 "Accept: */*\r\nReferer: http://item.taobao.com/item.htm?id=1\r\nUser-Agent: Mozilla/4.0\r\n"
                 "X-Requested-With: XMLHttpRequest\r\n",
                 "",
                 "",
                 "GET",
                 {{"Accept", "*/*"},
                  {"Referer", "http://item.taobao.com/item.htm?id=1"},
                  {"User-Agent", "Mozilla/4.0"},
                  {"X-Requested-With", "XMLHttpRequest"},
                  {"Accept-Language", "zh-cn"}},
                 ""},
        // "Accept" is found inside "Accept-Language": no Accept line at all.
        WireCase{"AcceptLanguageOnly",
                 0,
                 "Accept-Language: en-us\r\n",
                 "",
                 "",
                 "GET",
                 {{"User-Agent", "#agent"}, {"Accept-Language", "en-us"}, {"Referer", "@"}},
                 ""},
        WireCase{"RefererNo",
                 0,
                 "RefererNo\r\nX-Test: 1\r\n",
                 "",
                 "",
                 "GET",
                 {{"User-Agent", "#agent"}, {"X-Test", "1"}, {"Accept", "#accept"}, {"Accept-Language", "zh-cn"}},
                 ""},
        WireCase{"CookieOnGet",
                 0,
                 "",
                 "",
                 "sid=42; lang=zh",
                 "GET",
                 {{"User-Agent", "#agent"},
                  {"Accept", "#accept"},
                  {"Referer", "@"},
                  {"Accept-Language", "zh-cn"},
                  {"Cookie", "sid=42; lang=zh"}},
                 ""},
        WireCase{"PostWithBody",
                 1,
                 "",
                 "a=1&b=%E4",
                 "sid=42",
                 "POST",
                 {{"User-Agent", "#agent"},
                  {"Accept", "#accept"},
                  {"Referer", "@"},
                  {"Accept-Language", "zh-cn"},
                  {"Content-Type", "application/x-www-form-urlencoded"},
                  {"Content-Length", "9"},
                  {"Cookie", "sid=42"}},
                 "a=1&b=%E4"},
        WireCase{"PostKeepsOwnContentType",
                 1,
                 "Content-Type: text/plain\r\n",
                 "x",
                 "",
                 "POST",
                 {{"User-Agent", "#agent"},
                  {"Content-Type", "text/plain"},
                  {"Accept", "#accept"},
                  {"Referer", "@"},
                  {"Accept-Language", "zh-cn"},
                  {"Content-Length", "1"}},
                 "x"},
        // An empty POST sends the header text unchanged: no Content-Type, no Cookie line.
        WireCase{"PostWithoutBody",
                 1,
                 "",
                 "",
                 "sid=42",
                 "POST",
                 {{"User-Agent", "#agent"},
                  {"Accept", "#accept"},
                  {"Referer", "@"},
                  {"Accept-Language", "zh-cn"},
                  {"Content-Length", "0"}},
                 ""}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// An address is built as prefix, host with port, then suffix; target is the request target the
// server must see.
struct AddressCase {
  const char* name;
  const char* prefix;  // put before "127.0.0.1:PORT"
  const char* suffix;
  const char* target;
};

void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

class PageRequestAddress : public NetTest, public ::testing::WithParamInterface<AddressCase> {};

// The answer is ignored because only the recorded request matters, so these paths need no route.
TEST_P(PageRequestAddress, ReachesTheHostWithTheRightTarget) {
  const AddressCase& c = GetParam();
  PageRequest(std::string(c.prefix) + World().HttpHost() + c.suffix);
  const world::RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.target, c.target);
  // An address without a scheme must go out as plain HTTP.
  EXPECT_FALSE(request.tls);
}

// Blanks around the address are trimmed, including the two-byte GBK space A1 A1. A missing path
// becomes "/", also in front of a query, so "?q=1" arrives as "/?q=1". Inside the path a space and
// bytes above 7F are percent-escaped one by one: C4 E3 becomes %C4%E3, with no change of charset.
INSTANTIATE_TEST_SUITE_P(Forms, PageRequestAddress,
                         ::testing::Values(AddressCase{"NoScheme", "", "/a/b?x=1&y=2", "/a/b?x=1&y=2"},
                                           AddressCase{"CapitalScheme", "HTTP://", "/c", "/c"},
                                           AddressCase{"NothingAfterHost", "http://", "", "/"},
                                           AddressCase{"QueryRightAfterHost", "http://", "?q=1", "/?q=1"},
                                           AddressCase{"Blanks", "  http://", "/t \xA1\xA1", "/t"},
                                           AddressCase{"GbkAndSpaceInPath", "http://", "/s p\xC4\xE3", "/s%20p%C4%E3"}),
                         [](const ::testing::TestParamInfo<AddressCase>& info) {
                           return std::string(info.param.name);
                         });

class PageRequestTest : public NetTest {};

TEST_F(PageRequestTest, BlankAddressSendsNothing) {
  // ASCII and GBK blanks together trim to nothing, and the call returns before any connection is
  // made.
  EXPECT_EQ(PageRequest(" \xA1\xA1 "), "");
  EXPECT_TRUE(World().Requests().empty());
}

TEST_F(PageRequestTest, WritesRawHeadersAndCookieText) {
  // Two Set-Cookie lines check that repeated headers are kept apart. The second has a path that
  // does not cover "/cookies", yet it must still be reported.
  Serve("GET", "/cookies", "body", {{"Set-Cookie", "a=1; Path=/"}, {"Set-Cookie", "b=2; Path=/x; HttpOnly"}});
  // The old values show that outputs are replaced, not appended to.
  std::string headers = "old";
  std::string cookies = "old";
  PageRequestOptions options;
  options.responseHeaders = &headers;
  options.responseCookies = &cookies;
  EXPECT_EQ(PageRequest(Http("/cookies"), options), "body");
  // Only name=value is kept from each line, in order of arrival, each closed by ";". Attributes
  // such as Path and HttpOnly are dropped.
  EXPECT_EQ(cookies, "a=1;b=2;");
  // rfind with position 0 can match only at the start, so this is a "starts with" test that
  // includes the status line.
  EXPECT_EQ(headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << headers;
  EXPECT_NE(headers.find("\r\nSet-Cookie: a=1; Path=/\r\n"), std::string::npos) << headers;
  EXPECT_EQ(headers.substr(headers.size() - 2), "\r\n");
  // The text ends after the last header's line end; the blank line that closes a response head is
  // left out.
  EXPECT_EQ(headers.find("\r\n\r\n"), std::string::npos);
}

TEST_F(PageRequestTest, HeadersLongerThan2048BytesAreKeptWithTheirCookies) {
  World().Misbehave("/huge", world::Misbehaviour::HugeHeaders);
  std::string headers;
  std::string cookies;
  PageRequestOptions options;
  options.responseHeaders = &headers;
  options.responseCookies = &cookies;
  EXPECT_EQ(PageRequest(Http("/huge"), options), "<html><body>huge headers</body></html>");
  // The headers must come back longer than the padding alone, so nothing was cut at a fixed buffer
  // size.
  EXPECT_GT(headers.size(), world::kHugeHeadersSize);
  // The cookie text is complete too, despite the size of the head.
  EXPECT_EQ(cookies, "huge=1;");
}

TEST_F(PageRequestTest, RedirectIsFollowedOnlyWhenAsked) {
  World().Misbehave("/moved", world::Misbehaviour::RedirectWithBody);
  // Default options follow the redirect, so the body is the target's.
  EXPECT_EQ(PageRequest(Http("/moved")), "<html><body>redirect target</body></html>");

  PageRequestOptions options;
  options.followRedirects = false;
  std::string headers;
  options.responseHeaders = &headers;
  const std::string body = PageRequest(Http("/moved"), options);
  // Without following, the caller gets the redirect answer's own body, and its headers start with
  // status 302.
  EXPECT_NE(body.find("Moved to"), std::string::npos) << body;
  EXPECT_EQ(headers.rfind("HTTP/1.1 302", 0), 0u) << headers;
}

// What the body cannot tell: the final status and where the answer finally came from, which
// is how a redirect to the login page is recognised.
TEST_F(PageRequestTest, StatusAndFinalAddressOfTheLastResponse) {
  World().Misbehave("/moved", world::Misbehaviour::RedirectWithBody);
  World().Misbehave("/gone", world::Misbehaviour::Html404);
  // Http() needs the running server's port, so the table is built inside the test. An empty path
  // selects an address where no server is expected to answer.
  const struct {
    const char* name;
    std::string path;
    long status;
    std::string finalAddress;  // empty: the address asked for
  } cases[] = {{"Redirected", "/moved", 200, Http("/_world/redirect-target")},
               {"NotFound", "/gone", 404, ""},
               {"NoServer", "", 0, ""}};
  for (const auto& c : cases) {
    PageRequestOptions options;
    // Starting from -1 and "unset" proves that both outputs are written even when no answer comes:
    // the status is then 0 and the final address is the one asked for.
    long status = -1;
    std::string finalAddress = "unset";
    options.responseStatus = &status;
    options.finalAddress = &finalAddress;
    // Bounds the case without a server, should its connection hang instead of being refused.
    options.timeoutSeconds = 5;
    const std::string address = c.path.empty() ? "http://127.0.0.1:1/x" : Http(c.path);
    PageRequest(address, options);
    EXPECT_EQ(status, c.status) << c.name;
    // Only the redirected row has an address of its own; the others must report the requested
    // address unchanged.
    EXPECT_EQ(finalAddress, c.finalAddress.empty() ? address : c.finalAddress) << c.name;
  }
}

TEST_F(PageRequestTest, RedirectLoopEndsEmptyWellBeforeTheDeadline) {
  World().Misbehave("/loop", world::Misbehaviour::RedirectLoop);
  std::string body = "unset";
  const auto took = testing::Timed([&] { body = PageRequest(Http("/loop")); });
  // A missed deadline would give the timeout message, so an empty body shows that the loop itself
  // ended the request.
  EXPECT_EQ(body, "");
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(PageRequestTest, ErrorPagesAreReturnedLikeAnyPage) {
  World().Misbehave("/absent.jpg", world::Misbehaviour::Html404);
  // A 404 page comes back as an ordinary body, so callers that must tell it apart need
  // responseStatus.
  EXPECT_NE(PageRequest(Http("/absent.jpg")).find("<html"), std::string::npos);
}

TEST_F(PageRequestTest, ConvertsUtf8AndBig5BodiesOnRequest) {
  Serve("GET", "/utf8", "\xE4\xB8\xAD\xE6\x96\x87");  // 中文 in UTF-8
  Serve("GET", "/big5", "\xA4\xA4\xB0\xEA");          // 中國 in Big5
  // Conversion 0 returns the bytes as received, 1 turns UTF-8 into GBK and 2 turns Big5 into GBK.
  // The last row also expects the traditional second character to come back in its simplified
  // form, so mode 2 does more than change the encoding.
  const struct {
    const char* path;
    int conversion;
    std::string expected;
  } cases[] = {{"/utf8", 0, "\xE4\xB8\xAD\xE6\x96\x87"},
               {"/utf8", 1, text::Utf8ToGbk("\xE4\xB8\xAD\xE6\x96\x87")},
               {"/big5", 2, text::Utf8ToGbk("\xE4\xB8\xAD\xE5\x9B\xBD")}};  // 中国
  for (const auto& c : cases) {
    PageRequestOptions options;
    options.conversion = c.conversion;
    EXPECT_EQ(PageRequest(Http(c.path), options), c.expected) << c.path << " " << c.conversion;
  }
}

TEST_F(PageRequestTest, BodyOverTheCapCountsAsFailed) {
  // One byte over the cap here and exactly the cap below pin the limit as inclusive.
  World().Route("GET", "/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(kMaxResponseBodyBytes + 1, 'x'), "application/octet-stream");
  });
  World().Route("GET", "/at-cap", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(kMaxResponseBodyBytes, 'y'), "application/octet-stream");
  });
  std::string cookies = "old";
  PageRequestOptions options;
  options.responseCookies = &cookies;
  EXPECT_EQ(PageRequest(Http("/big"), options), "");
  // An oversized body clears the cookie text, whereas a timeout leaves the outputs untouched.
  EXPECT_EQ(cookies, "");
  // The size is compared instead of the text, so a failure does not print the whole body.
  EXPECT_EQ(PageRequest(Http("/at-cap")).size(), kMaxResponseBodyBytes);
}

TEST_F(PageRequestTest, HttpsVerifiesAgainstSystemStorePlusExtraCa) {
  Serve("GET", "/secure", "tls ok");
  // Works because set-up has registered the world's CA file.
  EXPECT_EQ(PageRequest(Https("/secure")), "tls ok");
  // The check must stop the test on failure, because back() follows.
  ASSERT_EQ(World().Requests().size(), 1u);
  EXPECT_TRUE(World().Requests().back().tls);

  // Without the world's CA the certificate is not trusted and nothing is fetched.
  SetExtraCaFile("");
  EXPECT_EQ(PageRequest(Https("/secure")), "");
  // The count is unchanged, so the handshake failed before a request was sent. The next test's
  // set-up registers the CA again.
  EXPECT_EQ(World().Requests().size(), 1u);
}

TEST_F(PageRequestTest, ProxyServesPlainAddressesOnly) {
  PageRequestOptions options;
  // The world's plain HTTP port plays the proxy, so no second server is needed.
  options.proxy = World().HttpHost();
  // Through the proxy: the world (as proxy) receives the absolute address; nothing leaves loopback.
  PageRequest("http://item.example.invalid/p?id=3", options);
  const world::RecordedRequest proxied = OnlyRequest();
  // A proxy receives the whole address as the request target, not just "/p?id=3".
  EXPECT_EQ(proxied.target, "http://item.example.invalid/p?id=3");
  // Host names the wanted site, not the proxy that took the connection.
  EXPECT_EQ(proxied.Header("Host"), "item.example.invalid");

  // An https:// address goes direct even with a proxy set.
  World().ClearRequests();
  // The record was cleared just before, as OnlyRequest below would otherwise count the proxied
  // request too.
  Serve("GET", "/direct", "direct");
  EXPECT_EQ(PageRequest(Https("/direct"), options), "direct");
  // Arrival over TLS shows that the request reached the HTTPS port and not the plain port set as
  // proxy.
  EXPECT_TRUE(OnlyRequest().tls);
}

}  // namespace
}  // namespace pelgrane::net
