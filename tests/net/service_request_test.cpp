// ServiceRequest against the loopback world: the composed request, methods, response texts,
// credentials, and the https:// address the engine fetches over TLS.
#include <gtest/gtest.h>

#include "net/service_request.h"
#include "net_test_support.h"

namespace pelgrane::net {
namespace {

using testing::HeaderList;
using testing::HeadersWithoutHost;
using testing::NetTest;
using testing::World;

// One request to make and what must reach the server for it. The body serves twice, as the option
// given and as the body expected on the wire; the header list is compared whole, so a surplus
// header fails the case just as a missing one does.
struct WireCase {
  const char* name;
  const char* method;
  const char* headers;
  const char* body;
  const char* cookie;
  const char* expectedMethod;
  HeaderList expected;  // after Host; "@" = the address as given, "#accept" = the default Accept
};

// GoogleTest finds this through the argument's namespace, so it must stay beside WireCase. Without
// it a failing case would be printed as raw bytes, pointers included.
void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

class ServiceRequestWire : public NetTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(ServiceRequestWire, SendsExactlyTheComposedRequest) {
  const WireCase& c = GetParam();
  // The path is served for both methods, so a request sent with the wrong one still gets its
  // answer and the mismatch shows in the method check below.
  Serve("GET", "/svc", "answer");
  Serve("POST", "/svc", "answer");
  // The relay's addresses come without a scheme; the Referer repeats them as given.
  const std::string address = World().HttpHost() + "/svc?m=1";
  ServiceRequestOptions options;
  options.method = c.method;
  options.headers = c.headers;
  options.postBody = c.body;
  options.cookie = c.cookie;
  EXPECT_EQ(ServiceRequest(address, options), "answer");

  const world::RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.method, c.expectedMethod);
  EXPECT_EQ(request.target, "/svc?m=1");
  // The table is built before the test's address is known, and the parameter is const, so the
  // placeholders are filled in on a copy.
  HeaderList expected = c.expected;
  for (auto& header : expected) {
    if (header.second == "@") header.second = address;
    if (header.second == "#accept") header.second = testing::HeaderLineValue(kServiceRequestAccept);
  }
  EXPECT_EQ(HeadersWithoutHost(request), expected);
  // The GET cases have an empty body, so this also checks that they send none.
  EXPECT_EQ(request.body, c.body);
}

const char* const kAgent = kServiceRequestAgent;

// The caller's own header lines and the cookie come right after User-Agent, with the missing
// defaults behind them. "Accept-Language: en-us" thus moves ahead of Accept and Referer, and no
// second line with zh-cn follows. A POST adds its type and length at the end: "m=abc&num_iid=1"
// has 15 bytes, "k=v" has 3. The last argument turns each name into part of the test's name, so
// names must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceRequestWire,
    ::testing::Values(
        WireCase{"AddressOnly",
                 "",
                 "",
                 "",
                 "",
                 "GET",
                 {{"User-Agent", kAgent}, {"Accept", "#accept"}, {"Referer", "@"}, {"Accept-Language", "zh-cn"}}},
        WireCase{"GetInAnyCase",
                 "gEt",
                 "",
                 "",
                 "",
                 "GET",
                 {{"User-Agent", kAgent}, {"Accept", "#accept"}, {"Referer", "@"}, {"Accept-Language", "zh-cn"}}},
        // The tests include colon and blank: an Accept-Language line still gets the default Accept.
        WireCase{"AcceptLanguageOnly",
                 "",
                 "Accept-Language: en-us\r\n",
                 "",
                 "",
                 "GET",
                 {{"User-Agent", kAgent}, {"Accept-Language", "en-us"}, {"Accept", "#accept"}, {"Referer", "@"}}},
        WireCase{"RelayPostInLowerCase",
                 "post",
                 "",
                 "m=abc&num_iid=1",
                 "",
                 "POST",
                 {{"User-Agent", kAgent},
                  {"Accept", "#accept"},
                  {"Referer", "@"},
                  {"Accept-Language", "zh-cn"},
                  {"Content-Type", "application/x-www-form-urlencoded"},
                  {"Content-Length", "15"}}},
        // A Content-Length of the caller's own is replaced by the body's: one line, the true length.
        WireCase{"PostWithOwnContentLength",
                 "POST",
                 "Content-Length: 99\r\n",
                 "k=v",
                 "",
                 "POST",
                 {{"User-Agent", kAgent},
                  {"Accept", "#accept"},
                  {"Referer", "@"},
                  {"Accept-Language", "zh-cn"},
                  {"Content-Type", "application/x-www-form-urlencoded"},
                  {"Content-Length", "3"}}},
        WireCase{"CookieText",
                 "",
                 "",
                 "",
                 "sid=42",
                 "GET",
                 {{"User-Agent", kAgent},
                  {"Cookie", "sid=42"},
                  {"Accept", "#accept"},
                  {"Referer", "@"},
                  {"Accept-Language", "zh-cn"}}}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// GoogleTest wants one fixture class per suite, so the plain tests get their own name beside the
// parameterised suite.
class ServiceRequestTest : public NetTest {};

// With a method other than GET or POST the call returns an empty text and leaves the cookie output
// as it was. The text put there first tells "not written" from "cleared".
TEST_F(ServiceRequestTest, OtherMethodsSendNothing) {
  std::string cookies = "untouched";
  ServiceRequestOptions options;
  options.method = "PUT";
  options.responseCookies = &cookies;
  EXPECT_EQ(ServiceRequest(Http("/svc"), options), "");
  EXPECT_EQ(cookies, "untouched");
  // An empty answer could also come from a failed request; only the server's record shows that
  // none was sent.
  EXPECT_TRUE(World().Requests().empty());
}

TEST_F(ServiceRequestTest, HttpsAddressIsFetchedOverVerifiedTls) {
  Serve("GET", "/gw", "gateway");
  EXPECT_EQ(ServiceRequest(Https("/gw")), "gateway");
  // The body would be the same over plain HTTP, so the record of the connection has to tell the
  // two apart.
  EXPECT_TRUE(OnlyRequest().tls);
}

TEST_F(ServiceRequestTest, WritesHeadersAndJoinedCookieText) {
  // Of three cookies two remain: attributes such as Path are dropped, and the one sent empty with
  // Max-Age=0 is left out. The rest are joined by "; " in the order they were sent, replacing what
  // the output string held.
  Serve("GET", "/c", "x",
        {{"Set-Cookie", "a=1; Path=/"}, {"Set-Cookie", "gone=; Path=/; Max-Age=0"}, {"Set-Cookie", "b=2"}});
  std::string headers;
  std::string cookies = "replaced";
  ServiceRequestOptions options;
  options.responseHeaders = &headers;
  options.responseCookies = &cookies;
  EXPECT_EQ(ServiceRequest(Http("/c"), options), "x");
  EXPECT_EQ(cookies, "a=1; b=2");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: the
  // header text begins with the status line.
  EXPECT_EQ(headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
}

TEST_F(ServiceRequestTest, StatusIsNotExaminedAndRedirectsAreFollowed) {
  World().Misbehave("/missing", world::Misbehaviour::Html404);
  EXPECT_NE(ServiceRequest(Http("/missing")).find("<html"), std::string::npos);
  World().Misbehave("/moved", world::Misbehaviour::RedirectWithBody);
  // The comparison is exact, so a body carried by the redirect itself must not end up in front of
  // the target's.
  EXPECT_EQ(ServiceRequest(Http("/moved")), "<html><body>redirect target</body></html>");
}

TEST_F(ServiceRequestTest, CredentialsAnswerTheServersChallenge) {
  World().Route("GET", "/private", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Authorization") == "Basic dXNlcjpwYXNz") {  // user:pass
      res.set_content("secret", "text/plain");
    } else {
      res.status = 401;
      // A client that waits for a challenge learns from this header which scheme to answer with.
      res.set_header("WWW-Authenticate", "Basic realm=\"w\"");
      res.set_content("denied", "text/plain");
    }
  });
  ServiceRequestOptions options;
  // Without credentials the refusal's body comes back like any other answer.
  EXPECT_EQ(ServiceRequest(Http("/private"), options), "denied");
  options.userName = "user";
  options.password = "pass";
  EXPECT_EQ(ServiceRequest(Http("/private"), options), "secret");
}

TEST_F(ServiceRequestTest, TruncatedBodyGivesWhatWasRead) {
  World().Misbehave("/cut", world::Misbehaviour::TruncatedBody);
  const std::string body = ServiceRequest(Http("/cut"));
  // Only the beginning is compared: the bytes that arrived before the cut are returned, not an
  // empty text.
  EXPECT_EQ(body.rfind("<html><body>xxx", 0), 0u);
}

// The same bytes, and whether they are a whole answer fit to be kept: not one cut short, not an
// error page.
TEST_F(ServiceRequestTest, AnswerTellsAWholeSuccessFromACutOrErrorAnswer) {
  Serve("GET", "/whole", "whole");
  World().Misbehave("/cut", world::Misbehaviour::TruncatedBody);
  World().Misbehave("/gone", world::Misbehaviour::Html404);
  // Status and completeness vary independently here: the cut answer has status 200 and the error
  // page arrives whole, yet neither is a success, which needs both.
  const struct {
    const char* path;
    long status;
    bool complete;
    bool success;
  } cases[] = {{"/whole", 200, true, true}, {"/cut", 200, false, false}, {"/gone", 404, true, false}};
  for (const auto& c : cases) {
    const ServiceAnswer answer = ServiceRequestAnswer(Http(c.path));
    // Each path is fetched a second time through the plain call, which must give the same body
    // even for a cut answer or an error page.
    EXPECT_EQ(answer.body, ServiceRequest(Http(c.path))) << c.path;
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.complete, c.complete) << c.path;
    EXPECT_EQ(answer.CompleteSuccess(), c.success) << c.path;
    // None of these paths redirects, so the final address is the one asked for.
    EXPECT_EQ(answer.finalAddress, Http(c.path)) << c.path;
  }
}

}  // namespace
}  // namespace pelgrane::net
