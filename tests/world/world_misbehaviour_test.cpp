// The world's misbehaviours, latency and stopping with hung clients.
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <functional>
#include <memory>

#include "world/test_client.h"
#include "world/test_world.h"

namespace pelgrane::world {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::RawClient;
using testing::SplitAnswer;

// The fixture folder comes in as a macro from the build, so the tests do not depend on the
// directory they are started from.
const std::string kFixtures = PELGRANE_FIXTURES;
// A complete request with no Connection header. HTTP/1.1 then keeps the connection open by
// default, so a close that a raw client sees after sending it is the server's doing.
const std::string kGet = "GET /world/page.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Counts what a gzip stream inflates to without keeping it: one buffer of 1 MiB is overwritten on
// each pass, so a bomb costs the test no more memory than that. The result counts only if the
// stream is whole, which the Z_STREAM_END check after the loop demands.
std::size_t InflatedSize(const std::string& gz) {
  z_stream z{};
  // Window bits of 15 allow the largest window, and the added 16 makes zlib demand a gzip header
  // and trailer, so a bare zlib stream would fail here.
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  std::vector<unsigned char> out(1 << 20);
  std::size_t total = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // A stream that is cut short cannot loop forever: once inflate can make no progress it returns
    // Z_BUF_ERROR, which ends the loop and fails the check below.
    rc = inflate(&z, Z_NO_FLUSH);
    // avail_out is the room left over, so the difference is what this pass wrote. A last pass that
    // leaves 1,000,000 of the 1,048,576 bytes free adds 48,576.
    total += out.size() - z.avail_out;
  }
  inflateEnd(&z);
  EXPECT_EQ(rc, Z_STREAM_END);
  return total;
}

// True if libzip accepts the bytes as an archive under ZIP_CHECKCONS, which adds stricter
// consistency checks to a plain open. The zero passed as the free flag leaves the buffer with the
// caller, so `bytes` must outlive the archive, which is discarded before the return.
bool ZipOpens(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) return false;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    // A failed open leaves the source with the caller, so it is freed here. After a successful
    // open the archive owns it, and zip_discard releases both.
    zip_source_free(source);
    return false;
  }
  zip_discard(archive);
  return true;
}

// One row of the table below: the misbehaviour to set, the status and Content-Type to expect, and
// a check for what is special about the answer. The check also gets the running world, so it can
// send further requests to it.
struct AnswerCase {
  const char* name;
  Misbehaviour misbehaviour;
  int status;
  const char* contentType;
  std::function<void(const TestWorld&, const httplib::Response&)> check;
  // GoogleTest finds this by argument-dependent lookup and prints the case name in place of a dump
  // of the object's bytes.
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class MisbehavingAnswer : public ::testing::TestWithParam<AnswerCase> {};

// Sets the misbehaviour for the bare path but requests it with a query, so every row also shows
// that a path rule covers targets with a query. The client does not follow redirects by default,
// which lets the redirect rows see the 302 itself.
TEST_P(MisbehavingAnswer, IsWhatTheClientSees) {
  const AnswerCase& c = GetParam();
  TestWorld world(kFixtures);
  world.Misbehave("/world/page.html", c.misbehaviour);
  httplib::Client client("127.0.0.1", world.HttpPort());
  client.set_read_timeout(60, 0);  // building and sending 50 MB may take a while on a loaded machine
  const httplib::Result res = client.Get("/world/page.html?from=test");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, c.status);
  // A missing header reads as an empty string, so the empty contentType of the RedirectLoop row
  // means that no type is expected.
  EXPECT_EQ(res->get_header_value("Content-Type"), c.contentType);
  c.check(world, *res);
}

INSTANTIATE_TEST_SUITE_P(
    Misbehaviours, MisbehavingAnswer,
    ::testing::Values(AnswerCase{"RedirectLoop", Misbehaviour::RedirectLoop, 302, "",
                                 [](const TestWorld& world, const httplib::Response& res) {
                                   // The redirect points back at the very request that was made,
                                   // query included, which is what closes the loop.
                                   EXPECT_EQ(res.get_header_value("Location"),
                                             "http://" + world.HttpHost() + "/world/page.html?from=test");
                                   // A second client that follows redirects must give up at
                                   // httplib's own redirect limit rather than reach a page.
                                   httplib::Client follower("127.0.0.1", world.HttpPort());
                                   follower.set_follow_location(true);
                                   EXPECT_EQ(follower.Get("/world/page.html").error(),
                                             httplib::Error::ExceedRedirectCount);
                                 }},
                      AnswerCase{"RedirectWithBody", Misbehaviour::RedirectWithBody, 302, "text/html",
                                 [](const TestWorld& world, const httplib::Response& res) {
                                   EXPECT_EQ(res.get_header_value("Location"),
                                             "http://" + world.HttpHost() + "/_world/redirect-target");
                                   EXPECT_NE(res.body.find("<a href="), std::string::npos);
                                   httplib::Client follower("127.0.0.1", world.HttpPort());
                                   follower.set_follow_location(true);
                                   const httplib::Result followed = follower.Get("/world/page.html");
                                   // A failed ASSERT returns from this lambda only, which is
                                   // enough to keep the lines below from reading a missing
                                   // response.
                                   ASSERT_TRUE(followed);
                                   EXPECT_EQ(followed->status, 200);
                                   EXPECT_EQ(followed->body, "<html><body>redirect target</body></html>");
                                 }},
                      AnswerCase{"GzipBomb", Misbehaviour::GzipBomb, 200, "application/x-gzip",
                                 [](const TestWorld&, const httplib::Response& res) {
                                   // The body must be over 500 times smaller than what it inflates
                                   // to. Deflate can reach roughly 1000 to 1, so the bound leaves
                                   // room for headers and a less than ideal encoder.
                                   EXPECT_LT(res.body.size(), kGzipBombInflatedSize / 500);
                                   EXPECT_EQ(InflatedSize(res.body), kGzipBombInflatedSize);
                                 }},
                      AnswerCase{"BrokenZip", Misbehaviour::BrokenZip, 200, "application/zip",
                                 [](const TestWorld&, const httplib::Response& res) {
                                   // The body begins with the signature of a zip's local file
                                   // header, so a client that looks only at the first bytes takes
                                   // it for an archive; opening it must still fail.
                                   EXPECT_EQ(res.body.rfind("PK\x03\x04", 0), 0u);
                                   EXPECT_FALSE(ZipOpens(res.body));
                                 }},
                      AnswerCase{"Html404", Misbehaviour::Html404, 404, "text/html",
                                 [](const TestWorld&, const httplib::Response& res) {
                                   EXPECT_NE(res.body.find("<html>"), std::string::npos);
                                 }},
                      AnswerCase{"Html403", Misbehaviour::Html403, 403, "text/html",
                                 [](const TestWorld&, const httplib::Response& res) {
                                   EXPECT_NE(res.body.find("403 Forbidden"), std::string::npos);
                                 }},
                      AnswerCase{"Html429", Misbehaviour::Html429, 429, "text/html",
                                 [](const TestWorld&, const httplib::Response& res) {
                                   EXPECT_EQ(res.get_header_value("Retry-After"), "1");
                                 }},
                      AnswerCase{"HugeBody", Misbehaviour::HugeBody, 200, "text/html",
                                 [](const TestWorld&, const httplib::Response& res) {
                                   EXPECT_EQ(res.body.size(), kHugeBodySize);
                                   // The closing tag is 7 characters long, so finding its last
                                   // occurrence at size - 7 proves that the body arrived through
                                   // to its very end.
                                   EXPECT_EQ(res.body.rfind("</html>"), kHugeBodySize - 7);
                                 }},
                      AnswerCase{"ClimbingZip", Misbehaviour::ClimbingZip, 200, "application/zip",
                                 [](const TestWorld&, const httplib::Response& res) {
                                   ASSERT_TRUE(ZipOpens(res.body));
                                   zip_error_t error;
                                   zip_error_init(&error);
                                   zip_source_t* source =
                                       zip_source_buffer_create(res.body.data(), res.body.size(), 0, &error);
                                   zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
                                   ASSERT_NE(archive, nullptr);
                                   EXPECT_EQ(zip_get_num_entries(archive, 0), 1);
                                   // ZIP_FL_ENC_RAW returns the stored name bytes unconverted, so
                                   // the comparison sees exactly what the archive carries.
                                   EXPECT_STREQ(zip_get_name(archive, 0, ZIP_FL_ENC_RAW), kClimbingMemberName);
                                   zip_discard(archive);
                                   zip_error_fini(&error);
                                 }},
                      AnswerCase{"BadBytes", Misbehaviour::BadBytes, 200, "text/html",
                                 [](const TestWorld&, const httplib::Response& res) {
                                   // The character overload of find is used because a string
                                   // literal holding a NUL would be read as empty, and an empty
                                   // string is found everywhere.
                                   EXPECT_NE(res.body.find('\0'), std::string::npos);
                                   // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no
                                   // continuation byte, so the pair is invalid UTF-8.
                                   EXPECT_NE(res.body.find("\xC3\x28"), std::string::npos);
                                 }},
                      AnswerCase{"BacktrackBait", Misbehaviour::BacktrackBait, 200, "text/html",
                                 [](const TestWorld&, const httplib::Response& res) {
                                   // At least 1,048,576 bytes without a closing title tag: a
                                   // search for that tag has to run through the whole body before
                                   // it fails.
                                   EXPECT_GE(res.body.size(), 1u << 20);
                                   EXPECT_EQ(res.body.find("</title>"), std::string::npos);
                                 }}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(Misbehaviour, HugeHeadersCarryACookieBeyondTheFirstTwoKilobytes) {
  TestWorld world(kFixtures);
  world.Misbehave("/world/page.html", Misbehaviour::HugeHeaders);
  RawClient client(world.HttpPort());
  client.Send(kGet);
  const testing::Answer answer = SplitAnswer(client.ReadUntilClosed(5s));
  EXPECT_EQ(answer.status, 200);
  EXPECT_GE(answer.head.size(), kHugeHeadersSize);
  // The line breaks on both sides make this match one whole header line, not a part of a longer
  // one.
  const std::size_t cookie = answer.head.find("\r\nSet-Cookie: huge=1; Path=/\r\n");
  ASSERT_NE(cookie, std::string::npos);
  // The offset counts from the start of the head, so a client that keeps only the first 2048 bytes
  // of it loses this cookie.
  EXPECT_GT(cookie, 2048u);
  EXPECT_EQ(answer.body, testing::ReadFile(kFixtures + "/world/page.html"));
}

// Uses a raw socket because an HTTP client library would report the short body as an error; here
// both the bytes sent and the promised length can be compared.
TEST(Misbehaviour, TruncatedBodyPromisesMoreThanItSends) {
  TestWorld world(kFixtures);
  world.Misbehave("/world/page.html", Misbehaviour::TruncatedBody);
  RawClient client(world.HttpPort());
  client.Send(kGet);
  const testing::Answer answer = SplitAnswer(client.ReadUntilClosed(5s));  // ends because the server closed
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, testing::ReadFile(kFixtures + "/world/page.html"));
  EXPECT_GT(std::stoul(answer.Header("Content-Length")), answer.body.size());
}

TEST(Misbehaviour, NoAnswerHoldsUntilTheClientClosesAndCountsIt) {
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https" : "http");
    TestWorld world(kFixtures);
    world.Misbehave("/world/page.html", Misbehaviour::NoAnswer);
    {
      // Connected from the start but silent until later, so the request count of 1 below also
      // shows that a bare connection is not recorded as a request.
      RawClient raw(world.HttpPort());
      httplib::ClientImpl plain("127.0.0.1", world.HttpPort());
      httplib::SSLClient secure("127.0.0.1", world.HttpsPort());
      secure.set_ca_cert_path(world.CaFile().c_str());
      httplib::ClientImpl& client = tls ? static_cast<httplib::ClientImpl&>(secure) : plain;
      // The arguments are seconds and microseconds, so the client gives up after 300 ms.
      client.set_read_timeout(0, 300'000);
      const httplib::Result res = client.Get("/world/page.html");
      EXPECT_FALSE(res);
      EXPECT_EQ(res.error(), httplib::Error::Read);
      EXPECT_TRUE(world.WaitForAbandonedConnectionsClosed(1, 5s));
      EXPECT_EQ(world.Requests().size(), 1u);

      // The second held request always goes over plain HTTP, in both rounds. While its socket is
      // open the count must stay at 1; leaving the block closes it and brings the count to 2.
      raw.Send(kGet);
      EXPECT_EQ(raw.ReadSome(300ms), "");
      EXPECT_EQ(world.AbandonedConnectionsClosed(), 1);
    }
    EXPECT_TRUE(world.WaitForAbandonedConnectionsClosed(2, 5s));
    EXPECT_EQ(world.Requests().size(), 2u);
  }
}

TEST(Misbehaviour, TrickleSendsTheAnswerByteByByte) {
  const std::string page = testing::ReadFile(kFixtures + "/world/page.html");
  for (const Misbehaviour m : {Misbehaviour::Trickle, Misbehaviour::TrickleBody}) {
    // TrickleBody sends its head at once and drips only the body, while Trickle drips from the
    // status line on. The checks below pick the dripped part accordingly.
    const bool headAtOnce = m == Misbehaviour::TrickleBody;
    SCOPED_TRACE(headAtOnce ? "TrickleBody" : "Trickle");
    TestWorld world(kFixtures);
    world.Misbehave("/world/page.html", m);
    world.SetTrickleInterval(200ms);
    {
      RawClient client(world.HttpPort());
      client.Send(kGet);
      std::string got;
      const auto start = Clock::now();
      while (Clock::now() - start < 1100ms) got += client.ReadSome(100ms);
      if (headAtOnce) {
        EXPECT_EQ(SplitAnswer(got).status, 200) << got;
      }
      // One byte per interval: about five or six in 1.1 s, never the whole answer.
      const std::string dripped = headAtOnce ? SplitAnswer(got).body : got;
      // 1100 ms at 200 ms a byte is 5.5 intervals; the bounds of 3 and 8 leave room for a loaded
      // machine.
      EXPECT_GE(dripped.size(), 3u);
      EXPECT_LE(dripped.size(), 8u);
      // rfind with position 0 tests for a prefix: "HTTP/" passes against the status line. That
      // line has 15 characters, enough for the 8 bytes allowed above.
      EXPECT_EQ((headAtOnce ? page : std::string("HTTP/1.1 200 OK")).rfind(dripped, 0), 0u) << dripped;
    }
    // The client went away in the middle of the answer, which counts as one abandoned connection.
    // The count is still 1 at the end, as an answer that finishes adds nothing.
    EXPECT_TRUE(world.WaitForAbandonedConnectionsClosed(1, 5s));

    world.SetTrickleInterval(1ms);  // a trickle that is allowed to finish delivers a whole answer
    RawClient patient(world.HttpPort());
    patient.Send(kGet);
    const testing::Answer answer = SplitAnswer(patient.ReadUntilClosed(10s));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, page);
    EXPECT_EQ(world.AbandonedConnectionsClosed(), 1);
  }
}

TEST(Misbehaviour, AppliesToItsPathOrExactTargetUntilCleared) {
  TestWorld world(kFixtures);
  httplib::Client client("127.0.0.1", world.HttpPort());
  world.Misbehave("/world/item.htm?id=7", Misbehaviour::Html404);
  EXPECT_EQ(client.Get("/world/item.htm?id=7")->status, 404);
  EXPECT_EQ(client.Get("/world/item.htm?id=8")->status, 200);
  world.Misbehave("/world/item.htm", Misbehaviour::BrokenZip);
  EXPECT_EQ(client.Get("/world/item.htm?id=8")->get_header_value("Content-Type"), "application/zip");
  EXPECT_EQ(client.Get("/world/item.htm?id=7")->status, 404);  // the exact target wins
  // The two rules are separate entries, so each is cleared by the same target it was set with.
  world.Misbehave("/world/item.htm", Misbehaviour::None);
  world.Misbehave("/world/item.htm?id=7", Misbehaviour::None);
  EXPECT_EQ(client.Get("/world/item.htm?id=7")->body, testing::ReadFile(kFixtures + "/world/item.htm@id=7"));
}

// Covers a page that exists and one that does not. A 404 is still a result, so the assertion asks
// only that an answer came, and the time has a lower bound only, which a slow machine cannot
// break.
TEST(Latency, IsAddedBeforeEveryAnswer) {
  TestWorld world(kFixtures);
  world.SetLatency(300ms);
  httplib::Client client("127.0.0.1", world.HttpPort());
  for (const char* path : {"/world/page.html", "/no/such/page"}) {
    const auto start = Clock::now();
    ASSERT_TRUE(client.Get(path));
    EXPECT_GE(Clock::now() - start, 300ms) << path;
  }
}

// Leaves four connections in different waits: an unanswered request, an unfinished head, a TLS
// connection without a handshake, and a keep-alive connection between requests. The world is held
// by pointer so that its destruction can be timed.
TEST(Stop, EndsQuicklyWithHungClients) {
  auto world = std::make_unique<TestWorld>(kFixtures);
  world->Misbehave("/world/page.html", Misbehaviour::NoAnswer);
  world->SetLatency(0ms);
  RawClient held(world->HttpPort());
  held.Send(kGet);
  RawClient halfHead(world->HttpPort());
  halfHead.Send("GET /world/item.htm HTTP/1.1\r\nHo");
  RawClient silentTls(world->HttpsPort());  // never starts its handshake
  RawClient idle(world->HttpPort());
  idle.Send("GET /world/item.htm HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_EQ(SplitAnswer(idle.ReadAnswer(5s)).status, 200);
  // The held and idle requests are the two complete ones. Waiting for both makes sure the held one
  // has reached the world before it is stopped.
  ASSERT_TRUE(world->WaitForRequests(2, 5s));

  const auto start = Clock::now();
  world.reset();
  EXPECT_LT(Clock::now() - start, 3s);
  for (RawClient* client : {&held, &halfHead, &silentTls, &idle}) EXPECT_TRUE(client->SeesClose(1s));
}

}  // namespace
}  // namespace pelgrane::world
