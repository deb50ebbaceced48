// The run's guard around each request: a refused gate sends nothing, a blocked answer is sent
// again once the gate lets it through (under engineLock, with the lock let go while it waits),
// and pictures are never judged.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/request_gate.h"
#include "item/answer_facts.h"
#include "item/engine_lock_hold.h"

namespace pelgrane::engine {
namespace {

// Both sides of the tests share this one body: the fakes answer with it and the guards' blocked
// check compares for equality, so any other body, such as "ok", counts as let through.
const std::string kVerification = "<html>x5secdata</html>";

// Fakes whose first `blockedAnswers` answers are a verification page, then "ok".
struct FakeFetchers {
  // Compared with the number of requests sent so far, this one included: with 2, sends one and two
  // get the verification page and the third gets "ok".
  int blockedAnswers = 0;
  std::vector<std::string> sent;
  // The lambdas keep a pointer to this object, so it must outlive the fetchers and stay where it
  // is. pictureGet is not set here, yet the PictureByService case expects its call to be counted
  // in sent too.
  item::ItemFetchers Fetchers() {
    item::ItemFetchers fetchers;
    const auto answer = [this](const std::string& what) {
      sent.push_back(what);
      // Numbering the final address by send lets a test tell which answer's facts reached the
      // guard.
      item::NoteAnswerFacts("http://asked.test/", 200, "http://final.test/" + std::to_string(sent.size()));
      return static_cast<int>(sent.size()) <= blockedAnswers ? kVerification : std::string("ok");
    };
    fetchers.pageGet = [answer](const std::string& address, const std::string&) { return answer("page " + address); };
    fetchers.serviceGet = [answer](const std::string& address) { return answer("get " + address); };
    fetchers.serviceGetComplete = [answer](const std::string& address) -> std::optional<std::string> {
      return answer("complete " + address);
    };
    fetchers.servicePost = [answer](const std::string& address, const std::string&) {
      return answer("post " + address);
    };
    fetchers.comGet = [answer](const std::string& address) { return answer("picture " + address); };
    return fetchers;
  }
};

struct GuardLog {
  int gatePasses = 0;
  int judged = 0;
  std::string lastFinalAddress;
  // The default lies far above the passes a case needs, so the gate stays open unless a test
  // lowers it.
  int refuseAfter = 1000;  // the gate answers false from this pass on
  RequestGuard Guard() {
    RequestGuard guard;
    // The old count is compared, so 0 refuses the first pass and 2 lets two through and refuses
    // the third. Refused passes are counted as well.
    guard.before = [this](const std::string&) { return gatePasses++ < refuseAfter; };
    guard.blocked = [this](const std::string&, std::string_view body, const item::AnswerFacts& facts) {
      ++judged;
      // Overwritten at each judgement, so it ends up holding the address of the last answer
      // judged.
      lastFinalAddress = facts.finalAddress;
      return body == kVerification;
    };
    return guard;
  }
};

TEST(GatedFetchers, BlockedAnswersAreSentAgainPicturesAreNotJudged) {
  struct Case {
    const char* name;
    std::function<std::string(const item::ItemFetchers&)> call;
    bool judged;
  };
  const std::vector<Case> cases = {
      {"PageGet", [](const item::ItemFetchers& f) { return f.pageGet("a", ""); }, true},
      {"ServiceGet", [](const item::ItemFetchers& f) { return f.serviceGet("a"); }, true},
      {"ServiceGetComplete", [](const item::ItemFetchers& f) { return f.serviceGetComplete("a").value_or("none"); },
       true},
      {"ServicePost", [](const item::ItemFetchers& f) { return f.servicePost("a", "b"); }, true},
      {"Picture", [](const item::ItemFetchers& f) { return f.comGet("a"); }, false},
      {"PictureByService", [](const item::ItemFetchers& f) { return f.pictureGet("a"); }, false},
  };
  // Fresh fakes for each case, since the expected counts start from zero.
  for (const Case& c : cases) {
    FakeFetchers fake;
    fake.blockedAnswers = 2;
    GuardLog log;
    const item::ItemFetchers gated = GatedFetchers(fake.Fetchers(), log.Guard());
    const std::string answer = c.call(gated);
    if (c.judged) {
      EXPECT_EQ(answer, "ok") << c.name;
      EXPECT_EQ(fake.sent.size(), 3u) << c.name << ": sent again after each block";
      EXPECT_EQ(log.gatePasses, 3) << c.name << ": through the gate each time";
      EXPECT_EQ(log.lastFinalAddress, "http://final.test/3") << c.name << ": the facts of the answer judged";
    } else {
      // The verification page comes back as it is after a single send, because no judgement asks
      // for another.
      EXPECT_EQ(answer, kVerification) << c.name;
      EXPECT_EQ(fake.sent.size(), 1u) << c.name;
      EXPECT_EQ(log.judged, 0) << c.name;
    }
  }
}

TEST(GatedFetchers, RefusedGateSendsNothingByAnyFetcher) {
  const std::vector<std::pair<const char*, std::function<std::string(const item::ItemFetchers&)>>> calls = {
      {"PageGet", [](const item::ItemFetchers& f) { return f.pageGet("a", ""); }},
      {"ServiceGet", [](const item::ItemFetchers& f) { return f.serviceGet("a"); }},
      {"ServiceGetComplete", [](const item::ItemFetchers& f) { return f.serviceGetComplete("a").value_or(""); }},
      {"ServicePost", [](const item::ItemFetchers& f) { return f.servicePost("a", "b"); }},
      {"Picture", [](const item::ItemFetchers& f) { return f.comGet("a"); }},
      {"PictureByService", [](const item::ItemFetchers& f) { return f.pictureGet("a"); }},
  };
  for (const auto& [name, call] : calls) {
    FakeFetchers fake;
    GuardLog log;
    log.refuseAfter = 0;  // stopped
    EXPECT_EQ(call(GatedFetchers(fake.Fetchers(), log.Guard())), "") << name;
    EXPECT_TRUE(fake.sent.empty()) << name;
  }
}

// Under engineLock a request passes the gate's stop check only; a blocked answer there must not
// stand (it would be taken for category data), and waiting for the resume with the lock held
// would hold up every other worker. The lock is let go for that wait and taken again to send.
TEST(GatedFetchers, BlockUnderEngineLockWaitsWithTheLockLetGo) {
  std::mutex engineLock;
  // The try runs on a thread of its own because try_lock on a std::mutex the caller already owns
  // is undefined. The second check stays on the calling thread, whose own record of holding the
  // lock must agree.
  const auto lockFree = [&engineLock] {
    bool free = false;
    std::thread([&] {
      if (engineLock.try_lock()) {
        free = true;
        engineLock.unlock();
      }
    }).join();
    return free && !item::ThreadHoldsEngineLock();
  };
  for (const bool stopped : {false, true}) {
    FakeFetchers fake;
    fake.blockedAnswers = 1;
    std::vector<bool> freeAtGate;
    RequestGuard guard;
    guard.before = [&](const std::string&) {
      freeAtGate.push_back(lockFree());
      // The current pass is already in the list, so size 1 means the first pass. When stopped,
      // that one is allowed and the second, after the block, is refused.
      return !stopped || freeAtGate.size() == 1;
    };
    guard.blocked = [](const std::string&, std::string_view body, const item::AnswerFacts&) {
      return body == kVerification;
    };
    const item::ItemFetchers gated = GatedFetchers(fake.Fetchers(), guard);
    {
      item::EngineLockHold hold(engineLock);
      EXPECT_EQ(gated.serviceGetComplete("a"), stopped ? std::nullopt : std::optional<std::string>("ok")) << stopped;
      // This holds in the stopped round too: a refusal during the wait must still return with the
      // lock taken again, as hold expects to own it until the scope ends.
      EXPECT_FALSE(lockFree()) << "held again once the request is over";
    }
    EXPECT_EQ(freeAtGate, (std::vector<bool>{false, true})) << "the first pass under the lock, the wait without it";
    EXPECT_EQ(fake.sent.size(), stopped ? 1u : 2u);
  }
}

TEST(GatedFetchers, RefusedGateSendsNothingAlsoWhileRetrying) {
  FakeFetchers fake;
  fake.blockedAnswers = 5;
  GuardLog log;
  // Fewer than the five blocked answers, so the stop comes first: two sends are blocked, the third
  // pass is refused, and the caller gets an empty string instead of the verification page.
  log.refuseAfter = 2;  // stopped while the block lasts
  const item::ItemFetchers gated = GatedFetchers(fake.Fetchers(), log.Guard());
  EXPECT_EQ(gated.pageGet("a", ""), "");
  EXPECT_EQ(fake.sent.size(), 2u);
  // The gate's count is already past the limit, so this is refused before sending. Here refusal is
  // nullopt, which a caller can tell from an empty answer.
  EXPECT_EQ(gated.serviceGetComplete("a"), std::nullopt);
  EXPECT_EQ(fake.sent.size(), 2u);
}

}  // namespace
}  // namespace pelgrane::engine
