// The shared cookie store between PageRequest and ServiceRequest, the rules of an explicit
// cookie text, and cookies fed from outside (the login browser).
#include <gtest/gtest.h>

#include <algorithm>

#include "net/cookie_store.h"
#include "net/page_request.h"
#include "net/service_request.h"
#include "net_test_support.h"

namespace pelgrane::net {
namespace {

using testing::NetTest;
using testing::World;

// Base set-up must run first because it empties the request record and the store. "/plain" answers
// without a cookie, so a fetch of it shows what the store sends without changing the store.
class SharedCookieStore : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    Serve("GET", "/plain", "plain");
  }

  // The Cookie header of the last request the world received ("" when none).
  static std::string LastCookieHeader() {
    const std::vector<world::RecordedRequest> requests = World().Requests();
    // The marker keeps "nothing arrived" apart from a request that came without cookies.
    if (requests.empty()) return "<no request>";
    // Stored cookies and explicit text must arrive merged in one header line.
    EXPECT_LE(requests.back().HeaderCount("Cookie"), 1);
    return requests.back().Header("Cookie");
  }

  // The cookies of a Cookie header in name order: the store picks its own order.
  static std::vector<std::string> CookieSet(const std::string& header) {
    std::vector<std::string> cookies;
    std::size_t start = 0;
    // For "k=v; s=2" the first cut is 0 to 3, start moves to 5, the second cut runs to 8, and
    // start 10 ends the loop. An empty header skips the loop and gives an empty list, not one
    // empty cookie.
    while (start <= header.size() && !header.empty()) {
      std::size_t end = header.find("; ", start);
      if (end == std::string::npos) end = header.size();
      cookies.push_back(header.substr(start, end - start));
      start = end + 2;
    }
    std::sort(cookies.begin(), cookies.end());
    return cookies;
  }

  static bool Stored(const std::string& name) {
    const std::vector<std::string> lines = ExportCookies();
    // Tabs on both sides make this a match on a whole field, so "n" is not found inside a longer
    // name such as "narrow".
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find("\t" + name + "\t") != std::string::npos; });
  }
};

TEST_F(SharedCookieStore, CookiesOfOneEngineAreSentByTheOther) {
  PageRequest(Http("/_world/set-cookie?k=v"));
  ServiceRequest(Http("/plain"));
  EXPECT_EQ(LastCookieHeader(), "k=v");

  ServiceRequest(Http("/_world/set-cookie?s=2"));
  PageRequest(Http("/plain"));
  // The first cookie must survive the second engine's write, so both are expected.
  EXPECT_EQ(CookieSet(LastCookieHeader()), (std::vector<std::string>{"k=v", "s=2"}));
}

TEST_F(SharedCookieStore, PageRequestCookieTextLeavesTheStoreUnreadButStoresTheAnswer) {
  PageRequest(Http("/_world/set-cookie?k=v"));
  PageRequestOptions options;
  options.cookie = "mine=1";
  // k=v would match this host, yet only the explicit text is sent.
  PageRequest(Http("/_world/set-cookie?n=2"), options);
  EXPECT_EQ(LastCookieHeader(), "mine=1");
  // The answer's cookie went into the store for the host, next to the earlier one.
  EXPECT_TRUE(Stored("n"));
  // Without cookie text the store is read again, and mine=1 has not entered it.
  PageRequest(Http("/plain"));
  EXPECT_EQ(CookieSet(LastCookieHeader()), (std::vector<std::string>{"k=v", "n=2"}));
}

TEST_F(SharedCookieStore, ServiceRequestCookieTextLeavesTheStoreAloneUnlessAskedToStore) {
  PageRequest(Http("/_world/set-cookie?k=v"));
  ServiceRequestOptions options;
  options.cookie = "mine=1";
  // storeCookies is still at its default here, so the store is neither read for the request nor
  // written from the answer.
  ServiceRequest(Http("/_world/set-cookie?n=2"), options);
  EXPECT_EQ(LastCookieHeader(), "mine=1");
  EXPECT_FALSE(Stored("n"));

  // Now the store is both read and written: the stored k=v goes first and the explicit text
  // follows. n=2 is missing because the previous call dropped it.
  options.storeCookies = true;
  ServiceRequest(Http("/_world/set-cookie?m=3"), options);
  EXPECT_EQ(LastCookieHeader(), "k=v; mine=1");
  EXPECT_TRUE(Stored("m"));
}

TEST_F(SharedCookieStore, DeletedAndAttributedCookiesFromTheServer) {
  // Seeds a cookie for the server to delete; expiry 0 marks a session cookie, not an expired one.
  ImportCookies("127.0.0.1\tFALSE\t/\tFALSE\t0\tgone\tstill-here\n");
  std::string cookies;
  PageRequestOptions options;
  options.responseCookies = &cookies;
  PageRequest(Http("/_world/cookies"), options);
  // The text output still lists the deleted cookie, with an empty value, while the store drops it.
  EXPECT_EQ(cookies, "session=abc123;lang=zh-cn;gone=;");
  EXPECT_TRUE(Stored("session"));
  EXPECT_FALSE(Stored("gone"));
  PageRequest(Http("/plain"));
  const std::string sent = LastCookieHeader();
  EXPECT_NE(sent.find("session=abc123"), std::string::npos) << sent;
  EXPECT_NE(sent.find("lang=zh-cn"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("gone"), std::string::npos) << sent;
}

TEST_F(SharedCookieStore, ImportedLoginCookiesAreSentToTheirHostOnly) {
  const std::string lines =
      "# a comment line\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t0\tlogin\tuser1\n"
      "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\ttoken\tt0k\n"
      "127.0.0.1\tFALSE\t/only-here\tFALSE\t0\tnarrow\t1\n"
      "other.example\tFALSE\t/\tFALSE\t0\telsewhere\t1\n"
      "not a cookie line\n";
  // The four are login, token, narrow and elsewhere. The "#HttpOnly_" prefix does not make its
  // line a comment, and the malformed line is skipped without failing the rest.
  EXPECT_EQ(ImportCookies(lines), 4);
  // A Set-Cookie line without a domain needs the host argument; without it the next call takes
  // nothing.
  EXPECT_EQ(ImportCookies("Set-Cookie: viahdr=9; Path=/", "127.0.0.1"), 1);
  EXPECT_EQ(ImportCookies("Set-Cookie: nohost=1"), 0);

  PageRequest(Http("/plain"));
  const std::string sent = LastCookieHeader();
  for (const char* expected : {"login=user1", "token=t0k", "viahdr=9"}) {
    EXPECT_NE(sent.find(expected), std::string::npos) << sent;
  }
  // narrow is held back by its path and elsewhere by its host, though both were imported.
  EXPECT_EQ(sent.find("narrow"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("elsewhere"), std::string::npos) << sent;

  // An expired line replaces, and so deletes, the stored cookie.
  ImportCookies("127.0.0.1\tFALSE\t/\tFALSE\t1\tlogin\tx\n");
  // Expiry 1 is one second after the 1970 epoch, so it counts as past.
  PageRequest(Http("/plain"));
  EXPECT_EQ(LastCookieHeader().find("login"), std::string::npos);
}

}  // namespace
}  // namespace pelgrane::net
