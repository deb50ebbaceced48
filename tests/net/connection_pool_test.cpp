// The network thread's connection pool: requests ride kept-alive connections, a connection the
// server dropped is recovered, a transfer that ends abnormally takes its connection with it,
// proxied, credentialed and direct requests never share one, and TLS is verified throughout.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "net/com_http_fetch.h"
#include "net/network_setup.h"
#include "net/page_request.h"
#include "net/service_request.h"
#include "net/transfer.h"
#include "net/wait_hook.h"
#include "net_test_support.h"

namespace pelgrane::net {
namespace {

using namespace std::chrono_literals;
using testing::NetTest;
using testing::World;

// The connection that carried the latest request for `target`; 0 when there was none.
std::uint64_t ConnectionOf(const std::string& target) {
  const std::vector<world::RecordedRequest> requests = World().Requests();
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    if (it->target == target) return it->connection;
  }
  ADD_FAILURE() << "no request for " << target;
  return 0;
}

std::set<std::uint64_t> ConnectionsOf(const std::vector<world::RecordedRequest>& requests) {
  std::set<std::uint64_t> serials;
  for (const auto& request : requests) serials.insert(request.connection);
  return serials;
}

class ConnectionPool : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    Serve("GET", "/pooled", "pooled");
    Serve("POST", "/pooled", "posted");
  }
};

TEST_F(ConnectionPool, RequestsOfEveryEngineRideFewConnections) {
  // One caller after another, plain and TLS: one connection per scheme carries them all.
  const int acceptedBefore = World().ConnectionsAccepted();
  for (int i = 0; i < 12; ++i) {
    const std::string path = "/pooled?n=" + std::to_string(i);
    EXPECT_EQ(PageRequest(Http(path)), "pooled");
    EXPECT_EQ(ServiceRequest(Http(path)), "pooled");
    EXPECT_EQ(ComHttpFetch(Http(path)), "pooled");
    EXPECT_EQ(ServiceRequest(Https(path)), "pooled");
  }
  EXPECT_EQ(World().Requests().size(), 48u);
  EXPECT_LE(World().ConnectionsAccepted() - acceptedBefore, 2);

  // Five callers at once, with latency so that they overlap: about one connection each.
  World().ClearRequests();
  World().SetLatency(20ms);
  std::vector<std::thread> callers;
  std::atomic<int> intact{0};
  for (int t = 0; t < 5; ++t) {
    callers.emplace_back([t, &intact] {
      for (int i = 0; i < 10; ++i) intact += ServiceRequest(Http("/pooled?t=" + std::to_string(t))) == "pooled";
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(intact.load(), 50);
  EXPECT_EQ(World().Requests().size(), 50u);
  EXPECT_LE(ConnectionsOf(World().Requests()).size(), 8u);
}

// The server drops a kept-alive connection; the next request still gets its answer. A world of
// its own, so that the pool holds exactly the connections this test made.
TEST_F(ConnectionPool, ConnectionTheServerClosedWhileIdleIsRecovered) {
  world::TestWorld own{std::string()};
  const std::string http = "http://" + own.HttpHost();
  const std::string https = "https://" + own.HttpsHost();
  ASSERT_TRUE(SetExtraCaFile(own.CaFile()));
  for (const char* method : {"GET", "POST"}) {
    own.Route(method, "/pooled",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("pooled", "text/plain"); });
    own.Route(method, "/stale", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("fresh " + req.method, "text/plain");
    });
  }

  // Closed while idle: the pool notices before using it.
  own.SetKeepAliveIdle(100ms);
  EXPECT_EQ(PageRequest(http + "/pooled?idle=1"), "pooled");
  ASSERT_TRUE(own.WaitForIdleConnectionsClosed(1, 10s));
  own.SetKeepAliveIdle(30s);
  EXPECT_EQ(PageRequest(http + "/pooled?idle=2"), "pooled");
  ASSERT_EQ(own.Requests().size(), 2u);
  EXPECT_NE(own.Requests()[1].connection, own.Requests()[0].connection);

  // Closed just as the request goes out on it: the request is sent once more on a new
  // connection, a POST with its body as well.
  own.Misbehave("/stale", world::Misbehaviour::DropWhenReused);
  struct Case {
    const char* name;
    std::function<std::string()> warm, call;
    const char* expected;
  };
  const Case cases[] = {
      {"get", [&] { return PageRequest(http + "/pooled"); }, [&] { return PageRequest(http + "/stale"); }, "fresh GET"},
      {"post", [&] { return ServiceRequest(http + "/pooled"); },
       [&] {
         ServiceRequestOptions post;
         post.method = "POST";
         post.postBody = "_id=1&m=2";
         return ServiceRequest(http + "/stale", post);
       },
       "fresh POST"},
      {"tls", [&] { return ServiceRequest(https + "/pooled"); }, [&] { return ServiceRequest(https + "/stale"); },
       "fresh GET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    own.ClearRequests();
    EXPECT_EQ(c.warm(), "pooled");
    EXPECT_EQ(c.call(), c.expected);
    const std::vector<world::RecordedRequest> requests = own.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].connection, requests[0].connection);  // the kept connection was tried
    EXPECT_NE(requests[2].connection, requests[1].connection);  // then a new one answered
    EXPECT_EQ(requests[2].body, requests[1].body);
  }
}

// After a transfer that ended abnormally, its connection is gone: the next request to the same
// host succeeds on another connection.
TEST_F(ConnectionPool, AbnormalEndsCloseTheirConnection) {
  World().SetTrickleInterval(300ms);
  World().Misbehave("/drip", world::Misbehaviour::TrickleBody);
  World().Misbehave("/silent", world::Misbehaviour::NoAnswer);
  World().Misbehave("/cut", world::Misbehaviour::TruncatedBody);
  World().Route("GET", "/over-cap", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(kMaxResponseBodyBytes + 1, 'x'), "application/octet-stream");
  });
  struct Case {
    const char* name;
    const char* target;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"deadline missed", "/silent?c=1",
       [] {
         PageRequestOptions options;
         options.timeoutSeconds = 1;
         EXPECT_EQ(PageRequest(Http("/silent?c=1"), options), TimeoutMessage());
       }},
      {"idle limit mid-body", "/drip?c=2",
       [] {
         ComFetchOptions options;
         options.timeoutSeconds = 1;
         World().SetTrickleInterval(2500ms);
         EXPECT_EQ(ComHttpFetch(Http("/drip?c=2"), options), "");
         World().SetTrickleInterval(300ms);
       }},
      {"body over the cap", "/over-cap?c=3", [] { EXPECT_EQ(PageRequest(Http("/over-cap?c=3")), ""); }},
      {"truncated body", "/cut?c=4", [] { EXPECT_EQ(ComHttpFetch(Http("/cut?c=4")), ""); }},
      {"cancelled mid-body", "/drip?c=5",
       [] {
         std::atomic<bool> stop{false};
         std::string body = "unset";
         std::thread worker([&] {
           ScopedCancelFlag flag(&stop);
           body = ServiceRequest(Http("/drip?c=5"));
         });
         ASSERT_TRUE(World().WaitForRequests(2, 5s));
         std::this_thread::sleep_for(700ms);  // the head and a few body bytes have arrived
         stop = true;
         worker.join();
         EXPECT_EQ(body, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World().ClearRequests();
    EXPECT_EQ(PageRequest(Http("/pooled?warm")), "pooled");  // a connection waits in the pool
    c.call();
    const std::uint64_t broken = ConnectionOf(c.target);
    for (int i = 0; i < 3; ++i) {
      const std::string after = "/pooled?after=" + std::to_string(i);
      EXPECT_EQ(ServiceRequest(Http(after)), "pooled");
      EXPECT_NE(ConnectionOf(after), broken);
    }
  }
  World().SetTrickleInterval(1s);
}

TEST_F(ConnectionPool, ProxiesAndCredentialsKeepConnectionsApart) {
  PageRequestOptions proxied;
  proxied.proxy = World().HttpHost();  // the world also plays the proxy, on the very same port
  ServiceRequestOptions credentialed;
  credentialed.userName = "user";
  credentialed.password = "pass";
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    PageRequest(Http("/pooled?direct=" + n));
    PageRequest("http://item.example.invalid/pooled?proxied=" + n, proxied);
    ServiceRequest(Http("/pooled?credentials=" + n), credentialed);
  }
  std::set<std::uint64_t> direct, viaProxy, withCredentials;
  for (const world::RecordedRequest& r : World().Requests()) {
    if (r.target.find("direct=") != std::string::npos) direct.insert(r.connection);
    if (r.target.find("proxied=") != std::string::npos) viaProxy.insert(r.connection);
    if (r.target.find("credentials=") != std::string::npos) withCredentials.insert(r.connection);
  }
  ASSERT_FALSE(viaProxy.empty());
  EXPECT_EQ(withCredentials.size(), 3u) << "each credentialed request has a connection of its own";
  for (std::uint64_t serial : direct) {
    EXPECT_EQ(viaProxy.count(serial), 0u);
    EXPECT_EQ(withCredentials.count(serial), 0u);
  }
  for (std::uint64_t serial : viaProxy) EXPECT_EQ(withCredentials.count(serial), 0u);

  // Nor is a credentialed request's connection kept for a later one: on a host with no pooled
  // connection yet, the plain request after it gets a connection of its own.
  world::TestWorld own{std::string()};
  own.Route("GET", "/pooled",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("pooled", "text/plain"); });
  const std::string http = "http://" + own.HttpHost();
  EXPECT_EQ(ServiceRequest(http + "/pooled?credentials", credentialed), "pooled");
  EXPECT_EQ(ServiceRequest(http + "/pooled?plain"), "pooled");
  const std::vector<world::RecordedRequest> requests = own.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].connection, requests[0].connection);
}

TEST_F(ConnectionPool, TlsIsVerifiedForEveryConnectionReusedOrNew) {
  world::TestWorld untrusted{std::string()};
  untrusted.Route("GET", "/pooled",
                  [](const httplib::Request&, httplib::Response& res) { res.set_content("untrusted", "text/plain"); });
  const std::string other = "https://" + untrusted.HttpsHost() + "/pooled";

  for (int i = 0; i < 5; ++i) EXPECT_EQ(ServiceRequest(Https("/pooled?tls=" + std::to_string(i))), "pooled");
  EXPECT_EQ(ConnectionsOf(World().Requests()).size(), 1u);
  EXPECT_EQ(ServiceRequest(other), "");
  EXPECT_EQ(PageRequest(other), "");
  EXPECT_TRUE(untrusted.Requests().empty());

  // Trusting the other CA instead: the other host answers, and the kept connection to the first
  // host, verified under the earlier trust, is not used again.
  ASSERT_TRUE(SetExtraCaFile(untrusted.CaFile()));
  EXPECT_EQ(ServiceRequest(other), "untrusted");
  World().ClearRequests();
  EXPECT_EQ(ServiceRequest(Https("/pooled?tls=after")), "");
  EXPECT_TRUE(World().Requests().empty());
}

}  // namespace
}  // namespace pelgrane::net
