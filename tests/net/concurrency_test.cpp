// Many callers at once: every body arrives intact and in the right caller's hands, whichever
// engine each caller uses, while the world adds latency to every answer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/com_http_fetch.h"
#include "net/page_request.h"
#include "net/service_request.h"
#include "net_test_support.h"

namespace pelgrane::net {
namespace {

using namespace std::chrono_literals;
using testing::NetTest;
using testing::World;

// A body that differs in length and content for every id.
std::string BodyFor(int id) {
  std::string body = "id=" + std::to_string(id) + ";";
  for (int i = 0; i < 2000 + id * 37; ++i) body += static_cast<char>('a' + (i * 7 + id) % 26);
  return body;
}

class Concurrency : public NetTest {};

TEST_F(Concurrency, TwoHundredRequestsFromSixThreadsAllIntact) {
  constexpr int kThreads = 6;
  constexpr int kRequests = 200;
  World().SetLatency(30ms);
  World().Route("GET", "/item", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(BodyFor(std::stoi(req.get_param_value("id"))), "text/html");
  });
  std::atomic<int> intact{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &intact] {
      for (int id = t; id < kRequests; id += kThreads) {
        const std::string address = Http("/item?id=" + std::to_string(id));
        std::string body;
        switch (id % 3) {
          case 0:
            body = PageRequest(address);
            break;
          case 1:
            body = ServiceRequest(address);
            break;
          default:
            body = ComHttpFetch(address);
            break;
        }
        if (body == BodyFor(id)) {
          ++intact;
        } else {
          ADD_FAILURE() << "id " << id << " got " << body.size() << " bytes";
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(intact.load(), kRequests);
  EXPECT_EQ(World().Requests().size(), static_cast<std::size_t>(kRequests));
}

}  // namespace
}  // namespace pelgrane::net
