// ComHttpFetch against the loopback world: the request object's headers, bodies for any method
// and status, appended cookie text, and no use of the shared cookie store.
#include <gtest/gtest.h>

#include "net/com_http_fetch.h"
#include "net/cookie_store.h"
#include "net_test_support.h"

namespace pelgrane::net {
namespace {

using testing::HeaderList;
using testing::HeadersWithoutHost;
using testing::NetTest;
using testing::World;

class ComHttpFetchTest : public NetTest {};

// The route is registered by path alone, yet the request carries a query, and the Referrer header
// has to repeat the full address including "?x=1".
TEST_F(ComHttpFetchTest, AddressOnlySendsTheObjectsHeaders) {
  Serve("GET", "/pic.jpg", "JPEG");
  const std::string address = Http("/pic.jpg?x=1");
  EXPECT_EQ(ComHttpFetch(address), "JPEG");
  const world::RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.method, "GET");
  // Content-Type goes out even though this GET has no body, while Cookie and Content-Length are
  // absent because neither a cookie nor a body was given.
  const HeaderList expected{{"User-Agent", kComFetchAgent},
                            {"Referrer", address},
                            {"Accept", kComFetchAccept},
                            {"Accept-Language", "zh-cn"},
                            {"Content-Type", "application/x-www-form-urlencoded"}};
  EXPECT_EQ(HeadersWithoutHost(request), expected);
  EXPECT_EQ(request.body, "");
}

TEST_F(ComHttpFetchTest, MethodBodyCookieAndRefererAsGiven) {
  Serve("POST", "/form", "posted");
  ComFetchOptions options;
  options.method = "POST";
  options.body = "q=1";
  options.cookie = "c=3";
  options.referer = "http://shop.example/";
  EXPECT_EQ(ComHttpFetch(Http("/form"), options), "posted");
  const world::RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, "q=1");
  // The given referer takes the place of the address, and the cookie and body add their own
  // headers; Content-Length is 3 for "q=1".
  const HeaderList expected{{"User-Agent", kComFetchAgent},
                            {"Referrer", "http://shop.example/"},
                            {"Accept", kComFetchAccept},
                            {"Accept-Language", "zh-cn"},
                            {"Content-Type", "application/x-www-form-urlencoded"},
                            {"Cookie", "c=3"},
                            {"Content-Length", "3"}};
  EXPECT_EQ(HeadersWithoutHost(request), expected);
}

// The HTTP status does not decide the result: a 404 page comes back like any other body, so
// callers cannot tell it from a picture by emptiness.
TEST_F(ComHttpFetchTest, ErrorPageBodyIsTheResult) {
  World().Misbehave("/gone.jpg", world::Misbehaviour::Html404);
  EXPECT_NE(ComHttpFetch(Http("/gone.jpg")).find("<html"), std::string::npos);
}

// Three different failures look alike to the caller: a body cut short, whose partial bytes are
// dropped, an address without a scheme, and a port where nothing listens.
TEST_F(ComHttpFetchTest, FailedExchangesGiveEmptyBytes) {
  World().Misbehave("/cut.jpg", world::Misbehaviour::TruncatedBody);
  EXPECT_EQ(ComHttpFetch(Http("/cut.jpg")), "");
  EXPECT_EQ(ComHttpFetch("127.0.0.1/no-scheme.jpg"), "");
  EXPECT_EQ(ComHttpFetch("http://127.0.0.1:1/closed-port.jpg"), "");
}

TEST_F(ComHttpFetchTest, ResponseCookiesAreAppendedWithoutDeletedOnes) {
  Serve("GET", "/c.jpg", "img", {{"Set-Cookie", "a=1; Path=/"}, {"Set-Cookie", "gone=; Path=/; Max-Age=0"}});
  std::string cookies = "pre=0";
  ComFetchOptions options;
  // The engine writes through this pointer, so the string has to outlive the call. What it already
  // holds is kept.
  options.responseCookies = &cookies;
  EXPECT_EQ(ComHttpFetch(Http("/c.jpg"), options), "img");
  EXPECT_EQ(cookies, "pre=0; a=1");
}

TEST_F(ComHttpFetchTest, SharedCookieStoreIsNeitherSentNorFilled) {
  // This session cookie matches the host and path of the request below, so an engine that used the
  // store would send it.
  ImportCookies("127.0.0.1\tFALSE\t/\tFALSE\t0\tstored\tyes\n");
  Serve("GET", "/s.jpg", "img", {{"Set-Cookie", "fresh=1; Path=/"}});
  EXPECT_EQ(ComHttpFetch(Http("/s.jpg")), "img");
  EXPECT_EQ(OnlyRequest().HeaderCount("Cookie"), 0);
  const std::vector<std::string> stored = ExportCookies();
  // One entry, still the imported one, shows that "fresh" was not saved. The size is asserted
  // first because front() needs a non-empty vector.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored.front().find("stored"), std::string::npos);
}

}  // namespace
}  // namespace pelgrane::net
