// The world's normal service: fixtures, built-in routes, the request record, routes, HTTPS, the program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "world/test_client.h"
#include "world/test_world.h"

namespace pelgrane::world {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;
using testing::ReadFile;
using testing::SplitAnswer;

// The folder comes from the build as a macro. The worlds serve from it and the tests read their
// expected bodies from it, so both sides compare the same files.
const std::string kFixtures = PELGRANE_FIXTURES;

// The name is relative to the fixtures folder and is a file name, not a URL: the answer for
// `item.htm?id=7` is read from `world/item.htm@id=7`.
std::string Fixture(const std::string& name) { return ReadFile(kFixtures + "/" + name); }

// One GET and what must come back.
struct FixtureCase {
  const char* target;
  int status;
  const char* contentType;  // "" when not checked
  const char* fixtureFile;  // expected body, "" when not checked
  // Googletest finds this by argument-dependent lookup and prints the target when a case fails,
  // instead of the struct's raw bytes.
  friend void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.target; }
};

class FixtureServing : public ::testing::TestWithParam<FixtureCase> {};

// Each case gets a fresh world on its own port, so no case depends on what another one requested.
TEST_P(FixtureServing, AnswersWithFileTypeAndSideFileHeaders) {
  const FixtureCase& c = GetParam();
  TestWorld world(kFixtures);
  httplib::Client client("127.0.0.1", world.HttpPort());
  const httplib::Result res = client.Get(c.target);
  // Stops the test when there was no answer at all, since `res->` below would then dereference an
  // empty result.
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, c.status);
  if (*c.contentType != '\0') {
    EXPECT_EQ(res->get_header_value("Content-Type"), c.contentType);
  }
  if (*c.fixtureFile != '\0') {
    EXPECT_EQ(res->body, Fixture(c.fixtureFile));
  }
}

// The cases fix how a target picks its file. A query with its own file wins (id=7); one without
// falls back to the plain file (id=8). A folder gives its index with or without the final slash. A
// `.headers` side file is not served itself, and `..` is answered with 404 both written plainly
// and percent-encoded, even where the path would lead back to an existing page.
INSTANTIATE_TEST_SUITE_P(Paths, FixtureServing,
                         ::testing::Values(FixtureCase{"/world/page.html", 200, "text/html", "world/page.html"},
                                           FixtureCase{"/world/item.htm?id=7", 200, "text/html", "world/item.htm@id=7"},
                                           FixtureCase{"/world/item.htm?id=8", 200, "text/html", "world/item.htm"},
                                           FixtureCase{"/world/item.htm", 200, "text/html", "world/item.htm"},
                                           FixtureCase{"/world/", 200, "text/html", "world/index.html"},
                                           FixtureCase{"/world", 200, "text/html", "world/index.html"},
                                           FixtureCase{"/world/pixel.gif", 200, "image/gif", "world/pixel.gif"},
                                           FixtureCase{"/world/data.json", 200, "application/json; charset=utf-8",
                                                       "world/data.json"},
                                           FixtureCase{"/world/missing.html", 404, "", ""},
                                           FixtureCase{"/world/moved.html.headers", 404, "", ""},
                                           FixtureCase{"/world/../world/page.html", 404, "", ""},
                                           FixtureCase{"/%2e%2e/tests/world/fixtures/world/page.html", 404, "", ""}));

TEST(TestWorld, SideFileSetsStatusLocationAndCookies) {
  TestWorld world(kFixtures);
  httplib::Client client("127.0.0.1", world.HttpPort());
  const httplib::Result res = client.Get("/world/moved.html");
  ASSERT_TRUE(res);
  // The httplib client does not follow redirects unless told to, so the 302 itself arrives here
  // rather than the page it points to.
  EXPECT_EQ(res->status, 302);
  EXPECT_EQ(res->get_header_value("Location"), "/world/page.html");
  EXPECT_EQ(res->get_header_value("Set-Cookie"), "visited=1; Path=/");
  EXPECT_EQ(res->body, Fixture("world/moved.html"));
}

// An empty folder name means no fixtures: a path that exists in the other tests gives 404, not an
// error at start.
TEST(TestWorld, WithoutFixturesEveryPathIsMissing) {
  TestWorld world("");
  httplib::Client client("127.0.0.1", world.HttpPort());
  const httplib::Result res = client.Get("/world/page.html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

// One raw request and the record it must leave. Head and body are kept apart because the record's
// `rawHead` is compared with the head alone, and `recordedBody` may differ from `body`, as it does
// for a chunked request.
struct RecordCase {
  const char* name;
  std::string head;
  std::string body;  // sent after the head
  const char* method;
  const char* target;
  std::vector<std::pair<std::string, std::string>> headers;
  const char* recordedBody;
  friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

class RequestRecord : public ::testing::TestWithParam<RecordCase> {};

// Sends the bytes through a raw client, because an HTTP library would normalise the header order,
// spelling and repeats that these cases are about.
TEST_P(RequestRecord, KeepsTheRequestAsItWasSent) {
  const RecordCase& c = GetParam();
  TestWorld world(kFixtures);
  RawClient client(world.HttpPort());
  client.Send(c.head + c.body);
  // Status 0 stands for no answer here. The status itself does not matter, as the record must be
  // kept even for a request the world may refuse, such as one with an unknown method.
  EXPECT_NE(SplitAnswer(client.ReadAnswer(5s)).status, 0) << "no answer";
  ASSERT_TRUE(world.WaitForRequests(1, 5s));
  const std::vector<RecordedRequest> requests = world.Requests();
  // Guards the access to requests[0] below.
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& r = requests[0];
  EXPECT_EQ(r.method, c.method);
  EXPECT_EQ(r.target, c.target);
  EXPECT_EQ(r.version, "HTTP/1.1");
  // Comparing the vectors checks order, spelling and repeated names at once; a map would lose all
  // three.
  EXPECT_EQ(r.headers, c.headers);
  EXPECT_EQ(r.rawHead, c.head);
  EXPECT_EQ(r.body, c.recordedBody);
  EXPECT_FALSE(r.tls);
  // Serials start at 1 in each world, and this is the first connection of a new one.
  EXPECT_EQ(r.connection, 1u);
}

// The chunked case sends a chunk of 5 bytes, `hello`, and one of 6, ` world` with its leading
// space; the record must hold the 11 bytes `hello world` without sizes or line ends. The second
// case repeats Content-Length with equal values, and both must stay in the record. The function at
// the end names the tests, so each `name` must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestRecord,
    ::testing::Values(RecordCase{"LowerCasePost",
                                 "post /item_get HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 7\r\n\r\n",
                                 "a=1&b=2",
                                 "post",
                                 "/item_get",
                                 {{"Host", "127.0.0.1"}, {"Content-Length", "7"}},
                                 "a=1&b=2"},
                      RecordCase{"HeaderOrderSpellingAndRepeats",
                                 "GET /world/page.html?x=1&y=%E4 HTTP/1.1\r\nUser-Agent: Mozilla/4.0\r\nHost: h\r\n"
                                 "Accept: */*\r\nReferrer: http://h/a\r\naccept-language:zh-cn\r\nAccept: again\r\n"
                                 "Content-Length: 3\r\nContent-Length: 3\r\n\r\n",
                                 "abc",
                                 "GET",
                                 "/world/page.html?x=1&y=%E4",
                                 {{"User-Agent", "Mozilla/4.0"},
                                  {"Host", "h"},
                                  {"Accept", "*/*"},
                                  {"Referrer", "http://h/a"},
                                  {"accept-language", "zh-cn"},
                                  {"Accept", "again"},
                                  {"Content-Length", "3"},
                                  {"Content-Length", "3"}},
                                 "abc"},
                      RecordCase{"ChunkedBodyIsDecoded",
                                 "POST /_world/echo HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n",
                                 "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n",
                                 "POST",
                                 "/_world/echo",
                                 {{"Host", "h"}, {"Transfer-Encoding", "chunked"}},
                                 "hello world"},
                      RecordCase{"UnknownMethod",
                                 "PUTS /world/page.html HTTP/1.1\r\nHost: h\r\n\r\n",
                                 "",
                                 "PUTS",
                                 "/world/page.html",
                                 {{"Host", "h"}},
                                 ""}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// The echo answers with the whole request, head included, so its body is compared with everything
// that was sent.
TEST(TestWorld, EchoAnswersWithTheRequestAndHeaderLookupIgnoresCase) {
  TestWorld world(kFixtures);
  RawClient client(world.HttpPort());
  const std::string request =
      "POST /_world/echo HTTP/1.1\r\nHost: h\r\nCookie: a=1; b=2\r\nContent-Length: 5\r\n\r\nhello";
  client.Send(request);
  const testing::Answer answer = SplitAnswer(client.ReadAnswer(5s));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, request);
  const RecordedRequest r = world.Requests().at(0);
  EXPECT_EQ(r.Header("cookie"), "a=1; b=2");
  EXPECT_EQ(r.Header("COOKIE"), "a=1; b=2");
  // A missing header reads as empty text, the same as one sent without a value; HeaderCount is
  // what tells the two apart.
  EXPECT_EQ(r.Header("Referer"), "");
  EXPECT_EQ(r.HeaderCount("host"), 1);
  EXPECT_EQ(r.HeaderCount("Referer"), 0);
}

// A client that uses a proxy sends the full URL as its target. The world must find the fixture by
// path and query, although the host is not its own, and still record the target unshortened.
TEST(TestWorld, AbsoluteTargetIsServedLikeAProxyWould) {
  TestWorld world(kFixtures);
  RawClient client(world.HttpPort());
  const std::string target = "http://item.example:80/world/item.htm?id=7";
  client.Send("GET " + target + " HTTP/1.1\r\nHost: item.example\r\n\r\n");
  EXPECT_EQ(SplitAnswer(client.ReadAnswer(5s)).body, Fixture("world/item.htm@id=7"));
  EXPECT_EQ(world.Requests().at(0).target, target);
}

// The body is held back until the interim answer has arrived, so a world that waited for the body
// first would make this test run into its timeout.
TEST(TestWorld, BodyAfterContinueIsRecorded) {
  TestWorld world(kFixtures);
  RawClient client(world.HttpPort());
  client.Send("POST /_world/echo HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n");
  // The interim answer is exactly 25 bytes: 21 for the status line's text and 4 for the two line
  // ends. Reading no more leaves the final answer for ReadAnswer.
  EXPECT_EQ(client.ReadSome(5s, 25), "HTTP/1.1 100 Continue\r\n\r\n");
  client.Send("hello");
  EXPECT_EQ(SplitAnswer(client.ReadAnswer(5s)).status, 200);
  EXPECT_EQ(world.Requests().at(0).body, "hello");
}

// Two requests share the first connection and a third uses a new one, so the serials of the first
// two must match and the third must differ.
TEST(TestWorld, ConnectionSerialTellsKeptAliveConnectionsApart) {
  TestWorld world(kFixtures);
  {
    RawClient first(world.HttpPort());
    // Each answer is read to its end before the next request goes out, so the second one reuses
    // the open connection.
    for (int i = 0; i < 2; ++i) {
      first.Send("GET /world/page.html HTTP/1.1\r\nHost: h\r\n\r\n");
      EXPECT_EQ(SplitAnswer(first.ReadAnswer(5s)).body, Fixture("world/page.html"));
    }
  }
  RawClient second(world.HttpPort());
  second.Send("GET /world/page.html HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_EQ(SplitAnswer(second.ReadAnswer(5s)).status, 200);
  const std::vector<RecordedRequest> requests = world.Requests();
  // Guards the three indexed accesses below.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].connection, requests[1].connection);
  EXPECT_NE(requests[1].connection, requests[2].connection);
  world.ClearRequests();
  EXPECT_TRUE(world.Requests().empty());
}

// Covers two ways a kept-alive connection ends: by the idle limit, which is counted, and by a
// deliberate drop, which is not. The counts at the end cover both halves, so the order of the
// steps matters.
TEST(TestWorld, IdleLimitAndDropWhenReusedCloseConnections) {
  TestWorld world(kFixtures);
  const std::string get = "GET /world/page.html HTTP/1.1\r\nHost: h\r\n\r\n";
  // A kept-alive connection that stays idle past the limit is closed and counted.
  world.SetKeepAliveIdle(100ms);
  RawClient idle(world.HttpPort());
  idle.Send(get);
  EXPECT_EQ(SplitAnswer(idle.ReadAnswer(5s)).status, 200);
  EXPECT_TRUE(idle.SeesClose(5s));
  // The client's view of the close and the world's counter are separate, so the counter is waited
  // for instead of being read at once.
  EXPECT_TRUE(world.WaitForIdleConnectionsClosed(1, 5s));

  // The first request of a connection is served; the next one on it gets no byte, only the close.
  world.SetKeepAliveIdle(30s);
  world.Misbehave("/world/page.html", Misbehaviour::DropWhenReused);
  RawClient reused(world.HttpPort());
  reused.Send(get);
  EXPECT_EQ(SplitAnswer(reused.ReadAnswer(5s)).body, Fixture("world/page.html"));
  reused.Send(get);
  EXPECT_EQ(reused.ReadUntilClosed(5s), "");
  // One request came from the idle client and two from the reused one: the dropped request got no
  // answer but is recorded all the same.
  EXPECT_EQ(world.Requests().size(), 3u);
  EXPECT_EQ(world.ConnectionsAccepted(), 2);
  // Still 1, as the drop does not count as an idle close.
  EXPECT_EQ(world.IdleConnectionsClosed(), 1);
}

// The route is registered for POST alone, so a GET of the same path must still reach the fixture.
TEST(TestWorld, RoutesOverrideFixturesPerMethod) {
  TestWorld world(kFixtures);
  world.Route("POST", "/world/page.html", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("posted " + req.body + " for " + req.get_param_value("q"), "text/plain");
  });
  httplib::Client client("127.0.0.1", world.HttpPort());
  const httplib::Result posted = client.Post("/world/page.html?q=z", "k=v", "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted);
  // The handler sees the form body unparsed, `k=v`, and takes `q` from the query of the target.
  EXPECT_EQ(posted->body, "posted k=v for z");
  const httplib::Result got = client.Get("/world/page.html");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->body, Fixture("world/page.html"));
}

// Works on the raw head because several Set-Cookie lines share one name and their exact text and
// order are what is checked.
TEST(TestWorld, CookieRoutesSetAttributesAndDeletions) {
  TestWorld world(kFixtures);
  RawClient client(world.HttpPort());
  client.Send("GET /_world/cookies HTTP/1.1\r\nHost: h\r\n\r\n");
  const testing::Answer answer = SplitAnswer(client.ReadAnswer(5s));
  // The line ends at both sides of the searched text make it match a complete header line, so an
  // extra attribute would make the search fail.
  const std::size_t session = answer.head.find(
      "\r\nSet-Cookie: session=abc123; Path=/; Domain=127.0.0.1; Expires=Fri, 31 Dec 2037 23:59:59 GMT; HttpOnly\r\n");
  const std::size_t lang = answer.head.find("\r\nSet-Cookie: lang=zh-cn; Path=/\r\n");
  const std::size_t gone = answer.head.find("\r\nSet-Cookie: gone=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT\r\n");
  // The positions must be known to exist before they are compared: npos is the largest size_t, so
  // a missing last cookie would otherwise pass the order check.
  ASSERT_NE(session, std::string::npos) << answer.head;
  ASSERT_NE(lang, std::string::npos) << answer.head;
  ASSERT_NE(gone, std::string::npos) << answer.head;
  EXPECT_LT(session, lang);
  EXPECT_LT(lang, gone);

  // Each query parameter becomes one cookie. The two are searched for separately, so their order
  // is left open.
  client.Send("GET /_world/set-cookie?tracknick=abc&cna=xyz HTTP/1.1\r\nHost: h\r\n\r\n");
  const testing::Answer chosen = SplitAnswer(client.ReadAnswer(5s));
  EXPECT_NE(chosen.head.find("\r\nSet-Cookie: cna=xyz; Path=/\r\n"), std::string::npos) << chosen.head;
  EXPECT_NE(chosen.head.find("\r\nSet-Cookie: tracknick=abc; Path=/\r\n"), std::string::npos) << chosen.head;
}

// `code` chooses the status, and `location`, when given, becomes the Location header. The redirect
// is not followed, so the 301 stays visible.
TEST(TestWorld, StatusRouteAnswersWithTheAskedStatus) {
  TestWorld world(kFixtures);
  httplib::Client client("127.0.0.1", world.HttpPort());
  const httplib::Result res = client.Get("/_world/status?code=503");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503);
  const httplib::Result moved = client.Get("/_world/status?code=301&location=/world/page.html");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->status, 301);
  EXPECT_EQ(moved->get_header_value("Location"), "/world/page.html");
}

// Trusts just the CA file of the running world, then shows that the CA of another world is refused
// by the same server.
TEST(TestWorld, HttpsIsVerifiedWithTheRunCertificateAndRecorded) {
  TestWorld world(kFixtures);
  ASSERT_TRUE(std::filesystem::is_regular_file(world.CaFile()));
  // Both spellings are tried because the certificate must be valid for the IP address and for the
  // host name; verification compares the name the client connected to.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    httplib::SSLClient client(host, world.HttpsPort());
    client.set_ca_cert_path(world.CaFile().c_str());
    client.enable_server_certificate_verification(true);
    // The probe header carries the host, which lets the record below show which of the two
    // requests it holds.
    const httplib::Result res = client.Get("/world/page.html", {{"X-Probe", host}});
    ASSERT_TRUE(res) << host << ": " << httplib::to_string(res.error());
    EXPECT_EQ(res->body, Fixture("world/page.html"));
  }
  const std::vector<RecordedRequest> requests = world.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].tls);
  EXPECT_EQ(requests[1].Header("X-Probe"), "localhost");

  TestWorld other("");  // a different run's CA does not vouch for this world
  httplib::SSLClient stranger("127.0.0.1", world.HttpsPort());
  stranger.set_ca_cert_path(other.CaFile().c_str());
  stranger.enable_server_certificate_verification(true);
  const httplib::Result refused = stranger.Get("/world/page.html");
  EXPECT_FALSE(refused);
  // The exact error matters: a plain connection failure would also give an empty result, yet prove
  // nothing about verification.
  EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);
}

// The path is kept outside the inner scope so that it outlives the world, and the folder can be
// looked for after the destructor has run.
TEST(TestWorld, CertificateFolderIsRemovedWithTheWorld) {
  std::string ca;
  {
    TestWorld world("");
    ca = world.CaFile();
    // rfind with position 0 tests for a prefix: it gives 0 when the file starts with the PEM line
    // and npos otherwise.
    EXPECT_EQ(ReadFile(ca).rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ca).parent_path()));
}

// Loads one world from six threads over HTTP and HTTPS at once and compares every body, so
// mixed-up or cut answers lower the count.
TEST(TestWorld, ConcurrentRequestsWithLatencyKeepEveryBodyIntact) {
  TestWorld world(kFixtures);
  world.SetLatency(10ms);
  constexpr int kThreads = 6;
  constexpr int kRequests = 200;
  const std::string seven = Fixture("world/item.htm@id=7");
  const std::string page = Fixture("world/page.html");
  // The threads add to one atomic counter and the main thread does the checking, so a failure
  // shows as a number below 200.
  std::atomic<int> intact{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own clients, so the threads share the world and not a connection.
      // ClientImpl is used because SSLClient derives from it, which gives the choice below a
      // common type.
      httplib::ClientImpl plain("127.0.0.1", world.HttpPort());
      httplib::SSLClient secure("127.0.0.1", world.HttpsPort());
      secure.set_ca_cert_path(world.CaFile().c_str());
      secure.enable_server_certificate_verification(true);
      // The steps of six share out 0 to 199 without overlap: threads 0 and 1 take 34 requests, the
      // other four take 33. As i % 6 stays equal to t, each thread keeps one page and one scheme:
      // threads 0 and 3 use HTTPS, the others HTTP, and even threads ask for the item. Changing
      // kThreads changes this mix.
      for (int i = t; i < kRequests; i += kThreads) {
        const bool even = i % 2 == 0;
        const httplib::Result res = (i % 3 == 0 ? static_cast<httplib::ClientImpl&>(secure) : plain)
                                        .Get(even ? "/world/item.htm?id=7" : "/world/page.html");
        // A failed request is not counted and does not end the loop, so the thread still sends its
        // full share.
        if (res && res->body == (even ? seven : page)) ++intact;
      }
    });
  }
  // Joining comes before the counts are read and before the world goes out of scope, as the
  // threads hold references to both.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(intact.load(), kRequests);
  // The record must hold each request once, which also checks that concurrent connections do not
  // lose entries.
  EXPECT_EQ(world.Requests().size(), static_cast<std::size_t>(kRequests));
}

}  // namespace
}  // namespace pelgrane::world
