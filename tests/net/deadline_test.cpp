// Deadlines, the wait hook and the cancel flag: a server that never answers costs each engine
// its deadline and no more, the abandoned connection is closed, and a late answer is dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "net/com_http_fetch.h"
#include "net/network_thread.h"
#include "net/page_request.h"
#include "net/service_request.h"
#include "net/wait_hook.h"
#include "net_test_support.h"

namespace pelgrane::net {
namespace {

using namespace std::chrono_literals;
using testing::kDeadlineMargin;
using testing::NetTest;
using testing::Timed;
using testing::World;

bool NetworkThreadIdle() {
  for (int i = 0; i < 50; ++i) {
    if (NetworkThread::Instance().ActiveTransfers() == 0) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

class Deadlines : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    World().Misbehave("/silent", world::Misbehaviour::NoAnswer);
    abandonedBefore_ = World().AbandonedConnectionsClosed();
  }
  // The server saw the client close the connection it was holding.
  void ExpectConnectionClosed() {
    EXPECT_TRUE(World().WaitForAbandonedConnectionsClosed(abandonedBefore_ + 1, 3s));
    EXPECT_TRUE(NetworkThreadIdle());
  }
  int abandonedBefore_ = 0;
};

TEST_F(Deadlines, PageRequestGivesTheTimeoutMessageAndLeavesOutputsAlone) {
  std::string headers = "untouched";
  std::string cookies = "untouched";
  PageRequestOptions options;
  options.timeoutSeconds = 1;
  options.responseHeaders = &headers;
  options.responseCookies = &cookies;
  std::string body;
  const auto took = Timed([&] { body = PageRequest(Http("/silent"), options); });
  EXPECT_EQ(body, TimeoutMessage());
  EXPECT_GE(took, 1000ms);
  EXPECT_LT(took, 1000ms + kDeadlineMargin);
  EXPECT_EQ(headers, "untouched");
  EXPECT_EQ(cookies, "untouched");
  ExpectConnectionClosed();
}

TEST_F(Deadlines, TimeoutMessageIsTheGbkText) {
  EXPECT_EQ(TimeoutMessage().substr(0, 8), "\xB3\xAC\xCA\xB1\xB7\xB5\xBB\xD8");  // 超时返回
  EXPECT_NE(TimeoutMessage().find("\xA3\xA2"), std::string::npos);               // full-width quote
}

TEST_F(Deadlines, PageRequestWithZeroSecondsTimesOutAtOnce) {
  PageRequestOptions options;
  options.timeoutSeconds = 0;
  std::string body;
  const auto took = Timed([&] { body = PageRequest(Http("/silent"), options); });
  EXPECT_EQ(body, TimeoutMessage());
  EXPECT_LT(took, 500ms);
}

TEST_F(Deadlines, ServiceRequestGivesEmptyBytes) {
  std::string headers = "untouched";
  ServiceRequestOptions options;
  options.timeoutSeconds = 1;
  options.responseHeaders = &headers;
  std::string body = "unset";
  const auto took = Timed([&] { body = ServiceRequest(Http("/silent"), options); });
  EXPECT_EQ(body, "");
  EXPECT_GE(took, 1000ms);
  EXPECT_LT(took, 1000ms + kDeadlineMargin);
  EXPECT_EQ(headers, "untouched");
  ExpectConnectionClosed();
}

TEST_F(Deadlines, ComHttpFetchGivesEmptyBytesAfterOnePhaseLimit) {
  ComFetchOptions options;
  options.timeoutSeconds = 1;
  std::string body = "unset";
  const auto took = Timed([&] { body = ComHttpFetch(Http("/silent"), options); });
  EXPECT_EQ(body, "");
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 1000ms + kDeadlineMargin);
  ExpectConnectionClosed();
}

// On a loaded machine the world's trickle can itself stall for a while, so these tests pin the
// outcome and bounds that separate it from the fault (an answer taken whole after many seconds),
// never how close to a limit the call returned.
TEST_F(Deadlines, ComHttpFetchBoundsSlowAnswers) {
  ComFetchOptions options;
  options.timeoutSeconds = 1;
  std::string body = "unset";

  // A response head that trickles in byte by byte (it would take over 10 s) brings no body;
  // the exchange ends within its four phase limits.
  World().SetTrickleInterval(100ms);
  World().Misbehave("/trickle.jpg", world::Misbehaviour::Trickle);
  const auto trickled = Timed([&] { body = ComHttpFetch(Http("/trickle.jpg"), options); });
  World().SetTrickleInterval(1s);
  EXPECT_EQ(body, "");
  EXPECT_GE(trickled, 900ms);
  EXPECT_LT(trickled, 4000ms + kDeadlineMargin);
  ExpectConnectionClosed();

  // A body that keeps dripping (the 33 bytes would take 6.6 s) is given up by the four-phase
  // limit at the latest, or earlier when a stalled drip leaves a gap of a phase limit.
  World().SetTrickleInterval(200ms);
  World().Misbehave("/drip.jpg", world::Misbehaviour::TrickleBody);
  body = "unset";
  const auto dripped = Timed([&] { body = ComHttpFetch(Http("/drip.jpg"), options); });
  World().SetTrickleInterval(1s);
  EXPECT_EQ(body, "");
  EXPECT_GE(dripped, 900ms);
  EXPECT_LT(dripped, 4000ms + kDeadlineMargin);
  EXPECT_TRUE(World().WaitForAbandonedConnectionsClosed(abandonedBefore_ + 2, 5s));
}

// The idle limit is a gap between bytes, not an average rate: a body byte every second with a
// 3 s limit arrives whole (a loaded machine may stretch a gap by up to two seconds); a 6 s gap
// ends the exchange after one limit, long before the body could have come.
TEST_F(Deadlines, ComHttpFetchIdleLimitIsTheGapBetweenBytes) {
  ComFetchOptions options;
  options.timeoutSeconds = 3;
  World().Misbehave("/world/drip3.jpg", world::Misbehaviour::TrickleBody);  // the body is "abc"

  World().SetTrickleInterval(1s);
  std::string body = "unset";
  const auto slow = Timed([&] { body = ComHttpFetch(Http("/world/drip3.jpg"), options); });
  EXPECT_EQ(body, "abc");
  EXPECT_GE(slow, 1900ms);
  EXPECT_LT(slow, 12000ms + kDeadlineMargin);  // the whole-exchange limit of four phases

  World().SetTrickleInterval(6s);
  body = "unset";
  const auto stalled = Timed([&] { body = ComHttpFetch(Http("/world/drip3.jpg"), options); });
  World().SetTrickleInterval(1s);
  World().Misbehave("/world/drip3.jpg", world::Misbehaviour::None);
  EXPECT_EQ(body, "");
  EXPECT_GE(stalled, 2900ms);
  EXPECT_LT(stalled, 6000ms + kDeadlineMargin);
  // The world notices the closed connection at its next byte, up to one interval later.
  EXPECT_TRUE(World().WaitForAbandonedConnectionsClosed(abandonedBefore_ + 1, 10s));
  EXPECT_TRUE(NetworkThreadIdle());
}

TEST_F(Deadlines, LateAnswerIsNeverUsed) {
  World().Route("GET", "/late", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(1500ms);
    res.set_header("Set-Cookie", "late=1; Path=/");
    res.set_content("late", "text/plain");
  });
  std::string headers = "untouched";
  PageRequestOptions options;
  options.timeoutSeconds = 1;
  options.responseHeaders = &headers;
  EXPECT_EQ(PageRequest(Http("/late"), options), TimeoutMessage());
  std::this_thread::sleep_for(1000ms);  // the server answers meanwhile, to nobody
  EXPECT_EQ(headers, "untouched");
  EXPECT_TRUE(NetworkThreadIdle());
  PageRequest(Http("/_world/echo"));
  EXPECT_EQ(World().Requests().back().HeaderCount("Cookie"), 0);
}

// A hook in the manner of an event loop: it wakes every `slice` (as events would arrive) or
// when the transfer ends, and counts its rounds.
struct SlicedHook {
  std::chrono::milliseconds slice;
  int* rounds;
  void operator()(PendingWait& pending, std::chrono::steady_clock::time_point deadline) const {
    ++*rounds;
    auto mutex = std::make_shared<std::mutex>();
    auto cv = std::make_shared<std::condition_variable>();
    auto woken = std::make_shared<bool>(false);
    pending.NotifyOnFinish([mutex, cv, woken] {
      std::lock_guard lock(*mutex);
      *woken = true;
      cv->notify_all();
    });
    std::unique_lock lock(*mutex);
    cv->wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + slice), [&] { return *woken; });
  }
};

TEST_F(Deadlines, WaitHookRunsWhileWaitingAndTheTransferEndWakesIt) {
  World().SetLatency(300ms);
  Serve("GET", "/slow", "slow page");
  int rounds = 0;
  ScopedWaitHook hook(SlicedHook{20ms, &rounds});
  std::string body;
  const auto took = Timed([&] { body = PageRequest(Http("/slow")); });
  EXPECT_EQ(body, "slow page");
  EXPECT_GE(rounds, 5);
  EXPECT_LT(took, 300ms + kDeadlineMargin);

  // A hook that never waits long still cannot stretch the deadline.
  rounds = 0;
  PageRequestOptions options;
  options.timeoutSeconds = 1;
  const auto missed = Timed([&] { body = PageRequest(Http("/silent"), options); });
  EXPECT_EQ(body, TimeoutMessage());
  EXPECT_LT(missed, 1000ms + kDeadlineMargin);
  EXPECT_GE(rounds, 10);
}

TEST_F(Deadlines, ServiceRequestUsesTheHookOnlyWhenPumping) {
  Serve("GET", "/svc", "svc");
  int rounds = 0;
  ScopedWaitHook hook(SlicedHook{20ms, &rounds});
  ServiceRequestOptions options;
  EXPECT_EQ(ServiceRequest(Http("/svc"), options), "svc");
  EXPECT_EQ(rounds, 0);

  // Pumping: the deadline still counts from the start, not from the last event.
  options.pumpMessages = true;
  options.timeoutSeconds = 1;
  std::string body = "unset";
  const auto took = Timed([&] { body = ServiceRequest(Http("/silent"), options); });
  EXPECT_EQ(body, "");
  EXPECT_LT(took, 1000ms + kDeadlineMargin);
  EXPECT_GE(rounds, 10);
}

TEST_F(Deadlines, CancelFlagEndsRequestsInFlightWithinASecond) {
  std::atomic<bool> stop{false};
  std::string page = "unset";
  std::string service = "unset";
  std::chrono::milliseconds took{0};
  std::thread worker([&] {
    ScopedCancelFlag flag(&stop);
    took = Timed([&] {
      std::thread second([&] {
        ScopedCancelFlag inner(&stop);
        service = ServiceRequest(Http("/silent"));
      });
      page = PageRequest(Http("/silent"));
      second.join();
    });
    // Once stopped, further requests end at once without reaching the server.
    EXPECT_EQ(PageRequest(Http("/_world/echo")), "");
  });
  ASSERT_TRUE(World().WaitForRequests(2, 3s));
  const auto stoppedAt = std::chrono::steady_clock::now();
  stop = true;
  worker.join();
  const auto afterStop =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stoppedAt);
  EXPECT_EQ(page, "");
  EXPECT_EQ(service, "");
  EXPECT_LT(afterStop, 1000ms);
  EXPECT_LT(took, 30s);
  EXPECT_EQ(World().Requests().size(), 2u);
  EXPECT_TRUE(World().WaitForAbandonedConnectionsClosed(abandonedBefore_ + 2, 3s));
}

}  // namespace
}  // namespace pelgrane::net
