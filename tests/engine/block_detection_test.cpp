// Telling a block from an item's own failure, and the pacing that follows one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/deployment_settings.h"
#include "engine/block_detection.h"
#include "engine/blocking_settings.h"
#include "engine/host_pacing.h"
#include "text/charset.h"

namespace pelgrane::engine {
namespace {

using namespace std::chrono_literals;

// What a fetcher notes of an answer besides its bytes, as far as the block check reads it.
struct Facts {
  // Stays 0 in the cases that pass {} for the facts, which stand for a fetch that noted no answer.
  int status = 0;
  std::string finalAddress;
  // Lets the case tables write an answer as a short {status, address} pair and still hand
  // DetectBlock the type it takes.
  item::AnswerFacts Noted() const {
    item::AnswerFacts facts;
    facts.status = status;
    facts.finalAddress = finalAddress;
    return facts;
  }
};

// The requested address is kept beside the final one because a login address counts only when the
// request was led there from elsewhere. LoginPageAskedForItself has the same address in both and
// is no block.
struct DetectCase {
  const char* name;
  std::string requested;
  Facts facts;
  std::string body;
  BlockKind expected;
};

// Three kinds of evidence are tried with the default settings: the status, the final address and
// the body. 429 and 403 are blocks while 404 and 500 belong to the item. Letter case in the final
// address does not matter. A login address inside the body proves nothing, but a verification
// marker there counts even when no facts were noted.
TEST(DetectBlock, DefaultMarkersTellBlocksFromOrdinaryAnswers) {
  const BlockingSettings defaults = BlockingSettingsFrom(app::DefaultDeploymentSettings());
  const std::string item = "https://item.taobao.com/item.htm?id=1";
  const std::vector<DetectCase> cases = {
      {"TooManyRequests", item, {429, item}, "busy", BlockKind::BlockingStatus},
      {"Forbidden", item, {403, item}, "", BlockKind::BlockingStatus},
      {"NotFoundIsTheItemsOwn", item, {404, item}, "<html>gone</html>", BlockKind::None},
      {"ServerErrorIsTheItemsOwn", item, {500, item}, "", BlockKind::None},
      {"RedirectedToTaobaoLogin",
       item,
       {200, "https://login.taobao.com/member/login.jhtml?redirectURL=x"},
       "<form>",
       BlockKind::LoginRedirect},
      {"RedirectedToTmallLoginAnyCase",
       item,
       {200, "https://LOGIN.TMALL.COM/?from=detail"},
       "",
       BlockKind::LoginRedirect},
      {"LoginPageAskedForItself",
       "https://login.taobao.com/member/login.jhtml",
       {200, "https://login.taobao.com/member/login.jhtml"},
       "<form>",
       BlockKind::None},
      {"RedirectElsewhere", item, {200, "https://detail.tmall.com/item.htm?id=1"}, "<title>x</title>", BlockKind::None},
      {"SlideVerificationPage",
       item,
       {200, item},
       "<script>location='/_____tmd_____/punish?x5secdata=ab'</script>",
       BlockKind::Verification},
      {"SlideVerificationWithoutFacts", item, {}, "var x5secdata = 'q';", BlockKind::Verification},
      {"ItemPageLinkingTheLoginPage",
       item,
       {200, item},
       "<a href=\"https://login.taobao.com/\">登录</a>",
       BlockKind::None},
      {"NoAnswerAtAll", item, {}, "", BlockKind::None},
  };
  for (const DetectCase& c : cases) {
    EXPECT_EQ(DetectBlock(defaults.markers, c.requested, c.facts.Noted(), c.body), c.expected) << c.name;
  }
}

// deployment.ini holds its markers in UTF-8; item pages come in GBK (saying so), service
// answers in UTF-8. A marker is looked for in the page's own encoding, and in GBK only at
// character boundaries.
TEST(DetectBlock, MarkersMatchInThePagesOwnEncoding) {
  BlockMarkers markers;
  // The last marker is also the end of the one before it, and stands alone for
  // GbkBytesAcrossCharacters. Those bytes pair up as B0D1, E9D6 and A4A1, so a plain byte search
  // would find D1E9 D6A4 at offset 1, in the middle of a character.
  markers.pageMarkers = {"x5secdata", "请完成验证", "验证"};
  // The page names its encoding in its own text, and that decides the form in which the markers
  // are looked for.
  const std::string gbkPage = "<meta charset=\"gbk\">";
  const std::vector<DetectCase> cases = {
      {"ChineseMarkerInAGbkPage",
       "",
       {200, ""},
       gbkPage + text::Utf8ToGbk("<p>亲，请完成验证</p>"),
       BlockKind::Verification},
      {"ChineseMarkerInAUtf8Page",
       "",
       {200, ""},
       "<meta charset=\"utf-8\"><p>亲，请完成验证</p>",
       BlockKind::Verification},
      {"AsciiMarkerInAGbkPage", "", {200, ""}, gbkPage + "var x5secdata = 1;", BlockKind::Verification},
      // The GBK bytes of 验证 (D1E9 D6A4) straddle three other characters here.
      {"GbkBytesAcrossCharacters", "", {200, ""}, gbkPage + "\xB0\xD1\xE9\xD6\xA4\xA1", BlockKind::None},
      {"OrdinaryGbkPage", "", {200, ""}, gbkPage + text::Utf8ToGbk("<title>宝贝-淘宝网</title>"), BlockKind::None},
  };
  for (const DetectCase& c : cases) {
    EXPECT_EQ(DetectBlock(markers, c.requested, c.facts.Noted(), c.body), c.expected) << c.name;
  }
}

TEST(DetectBlock, EmptyMarkersTurnEachCheckOff) {
  app::DeploymentSettings deployment = app::DefaultDeploymentSettings();
  deployment.loginAddresses = "";
  // Splitting at the bar leaves two blank pieces, and both must be dropped: an empty marker would
  // be found in any body.
  deployment.verificationMarkers = " | ";
  deployment.blockingStatuses = "";
  const BlockMarkers markers = BlockingSettingsFrom(deployment).markers;
  // This answer carries a blocking status, a login redirect and a verification marker at once, so
  // a single check left on would give something other than None.
  EXPECT_EQ(DetectBlock(markers, "http://a/", Facts{429, "https://login.taobao.com/"}.Noted(), "x5secdata"),
            BlockKind::None);
}

TEST(BlockingSettings, ListsAndNumbersAsWrittenInTheFile) {
  app::DeploymentSettings deployment = app::DefaultDeploymentSettings();
  deployment.loginAddresses = " /member/login.jhtml |passport.example| ";
  // An entry counts only if the whole of it is a positive number once the blanks around it are
  // gone, so 403x is dropped and not read as 403.
  deployment.blockingStatuses = "429| 503 |abc|-1|403x|0";
  deployment.retryWaitSeconds = "0.05";
  deployment.retryWaitMaxSeconds = "0.01";  // below the first wait: the first wait is the longest
  deployment.retryTries = "two";
  deployment.minimumIntervalSeconds = "1.5";
  const BlockingSettings settings = BlockingSettingsFrom(deployment);
  EXPECT_EQ(settings.markers.loginAddresses, (std::vector<std::string>{"/member/login.jhtml", "passport.example"}));
  EXPECT_EQ(settings.markers.statuses, (std::vector<long>{429, 503})) << "0 would make every missing answer a block";
  // Seconds may have a fraction and are kept as milliseconds: 0.05 becomes 50 ms here, and 1.5
  // becomes 1500 ms below.
  EXPECT_EQ(settings.retry.firstWait, 50ms);
  EXPECT_EQ(settings.retry.longestWait, 50ms);
  EXPECT_EQ(settings.retry.tries, 5) << "not a number: the default";
  EXPECT_EQ(settings.pacing.minimumInterval, 1500ms);

  const BlockingSettings defaults = BlockingSettingsFrom(app::DefaultDeploymentSettings());
  EXPECT_EQ(defaults.retry.firstWait, 30s);
  EXPECT_EQ(defaults.retry.longestWait, 600s);
  EXPECT_EQ(defaults.pacing.minimumInterval, 0ms) << "pacing is off unless set";
}

TEST(HostPacing, LeastIntervalSpacesSlotsPerHost) {
  // The values are the least interval, the slow-down that a first block brings and the number of
  // clean answers that halve it. No block is noted in this test, so only the first one acts.
  HostPacing pacing(PacingSettings{200ms, 0ms, 10});
  // The time is passed in with each call, so the test never sleeps and slots can be compared
  // exactly.
  const auto t0 = HostPacing::Clock::time_point{} + 1h;
  EXPECT_EQ(pacing.ReserveSlot("http://a.test/1", t0), t0);
  EXPECT_EQ(pacing.ReserveSlot("http://a.test/2", t0), t0 + 200ms);
  // The wait runs from the last slot given out, not from the moment of asking: slots at 0 and 200
  // ms are taken, so a request at 50 ms gets 400 ms.
  EXPECT_EQ(pacing.ReserveSlot("http://A.test/3?x", t0 + 50ms), t0 + 400ms) << "the host ignores letter case";
  EXPECT_EQ(pacing.ReserveSlot("http://b.test/1", t0), t0) << "another host has its own turn";
  EXPECT_EQ(pacing.ReserveSlot("http://a.test/4", t0 + 2s), t0 + 2s) << "a late request waits for nobody";
}

TEST(HostPacing, SlowdownAfterABlockHalvesAwayWithCleanAnswers) {
  HostPacing pacing(PacingSettings{0ms, 3200ms, 2});
  const auto t0 = HostPacing::Clock::time_point{} + 1h;
  EXPECT_EQ(pacing.ReserveSlot("http://a.test/", t0), t0);
  EXPECT_EQ(pacing.ReserveSlot("http://a.test/", t0), t0) << "no pacing before a block";
  // Blocks and clean answers are noted under other paths than the one asked about below, since the
  // host alone decides which pace applies.
  pacing.NoteBlock("http://a.test/x");
  EXPECT_EQ(pacing.IntervalFor("http://a.test/"), 3200ms);
  EXPECT_EQ(pacing.IntervalFor("http://b.test/"), 0ms) << "only the host that blocked";
  struct Step {
    const char* name;
    int cleanAnswers;
    std::chrono::milliseconds interval;
  };
  // The steps build on each other: the single answer of the first step and that of the second make
  // up the two needed for 1600 ms. Each later pair halves again down to 100 ms, and the next half,
  // 50 ms, is dropped to 0.
  const std::vector<Step> steps = {{"OneCleanAnswerIsNotEnough", 1, 3200ms},
                                   {"FirstHalving", 1, 1600ms},
                                   {"SecondHalving", 2, 800ms},
                                   {"ThirdHalving", 2, 400ms},
                                   {"FourthHalving", 2, 200ms},
                                   {"Fifth", 2, 100ms},
                                   {"BelowAUsefulIntervalItEnds", 2, 0ms}};
  for (const Step& step : steps) {
    for (int i = 0; i < step.cleanAnswers; ++i) pacing.NoteCleanAnswer("http://a.test/y");
    EXPECT_EQ(pacing.IntervalFor("http://a.test/"), step.interval) << step.name;
  }
  const auto t1 = t0 + 1h;
  EXPECT_EQ(pacing.ReserveSlot("http://a.test/", t1), t1);
  EXPECT_EQ(pacing.ReserveSlot("http://a.test/", t1), t1) << "unpaced again once the slow-down is over";

  // The earlier slow-down has run out, so the first of these blocks starts again at 3200 ms and
  // the second, with no clean answer between them, makes it 6400 ms.
  pacing.NoteBlock("http://a.test/");
  pacing.NoteBlock("http://a.test/");
  EXPECT_EQ(pacing.IntervalFor("http://a.test/"), 6400ms) << "a second block doubles it";
}

TEST(HostPacing, LeastIntervalStaysUnderASlowdown) {
  HostPacing pacing(PacingSettings{500ms, 800ms, 1});
  pacing.NoteBlock("http://a.test/");
  // The larger of the two intervals applies, not their sum, which would be 1300 ms.
  EXPECT_EQ(pacing.IntervalFor("http://a.test/"), 800ms);
  pacing.NoteCleanAnswer("http://a.test/");
  EXPECT_EQ(pacing.IntervalFor("http://a.test/"), 500ms) << "400 ms of slow-down, but never under the least interval";
}

}  // namespace
}  // namespace pelgrane::engine
