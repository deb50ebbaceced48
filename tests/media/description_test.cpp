/*
 * Runs FetchDescription against canned answers and checks the item's subtitle, description and
 * mobile description, along with the requests made and the lines logged. Each test fills the fake
 * service table first, then RunStage builds a context around it, runs the stage once and hands
 * back copies of the results. An address absent from the table answers with an empty string, so a
 * mistyped key shows up as an empty field.
 */
#include "media/description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_test_support.h"

namespace pelgrane::media {
namespace {

using testing::ContextFor;
using testing::FakeFetchers;
using testing::G;

// The host must match Hosts() and the id must match the "42" that ContextFor sets, as the fake
// looks answers up by the exact address.
const std::string kWdesc = "http://m.test:81/cache/wdesc/5.0?id=42";
const std::string kMdesc = "http://m.test:81/cache/mdesc/5.0?id=42";

item::EngineEndpoints Hosts() {
  item::EngineEndpoints e;
  e.mobileDetailHost = "m.test:81";
  return e;
}

struct DescriptionRun {
  package::ItemRecord record;
  std::vector<std::string> requests;
  std::vector<std::string> log;
};

// The context holds only pointers to the fetchers and hosts, so both are named locals that outlive
// the FetchDescription call. No live options are passed.
DescriptionRun RunStage(bool isTmall, const std::string& page, FakeFetchers& fakes) {
  const item::ItemFetchers fetchers = fakes.Make();
  const item::EngineEndpoints hosts = Hosts();
  item::ItemContext context = ContextFor(fakes, fetchers, hosts, nullptr);
  context.isTmall = isTmall;
  context.itemPage = page;
  FetchDescription(context);
  return {context.record, fakes.serviceCalls, fakes.logLines};
}

TEST(FetchDescriptionTest, TmallDocumentSubtitleAndNormalisedAddresses) {
  FakeFetchers fakes;
  fakes.service["http://desc.test/i?id=42"] =
      G("x var desc='<p>说明<img src=\"//img.test/a.jpg_.webp\" />\\back\\slash"
        " <td background=\"https://img.test/bg.png\">中</td></p>';");
  // The blanks around the address must be trimmed before "http:" is put in front, giving the key
  // used above. In a Tmall subtitle the tabs go too, even between characters.
  const std::string page = G("<p> \t新\t款 \t</p> \"descUrl\":\" //desc.test/i?id=42 \"");
  const DescriptionRun run = RunStage(true, page, fakes);

  EXPECT_EQ(run.record.subtitle, G("新款"));
  EXPECT_EQ(run.record.description, G("<p>说明<img src=\"\"http://img.test/a.jpg\"\" />backslash"
                                      " <td background=\"\"http://img.test/bg.png\"\">中</td></p>"));
  EXPECT_EQ(run.record.wireless_desc, "<wapDesc></wapDesc>");
  EXPECT_EQ(run.requests, (std::vector<std::string>{"http://desc.test/i?id=42", kMdesc}));
  EXPECT_EQ(run.log, (std::vector<std::string>{"线程：3  开始获取 第：2/7  个宝贝   描述信息！\r\n",
                                               "线程：3  成功获取 第：2/7  个宝贝   描述信息！\r\n"}));
}

TEST(FetchDescriptionTest, TaobaoDescriptionFromTheUtf8MobileEndpoint) {
  FakeFetchers fakes;
  // The mobile endpoints answer UTF-8: the stored text is GBK.
  fakes.service[kWdesc] = "{\"tfsContent : '<p>中文<img src=\"//img.test/b.jpg\"></p>',\"x\":1}";
  // The first paragraph is a decoy: for Taobao only the one with the subtitle class counts.
  const std::string page = G("<p>first</p><p class=\"subtitle\"> \t卖点\t </p>");
  const DescriptionRun run = RunStage(false, page, fakes);

  EXPECT_EQ(run.record.subtitle, G("\t卖点\t"));  // Taobao keeps its tabs
  EXPECT_EQ(run.record.description, G("<p>中文<img src=\"\"http://img.test/b.jpg\"\"></p>"));
  EXPECT_EQ(run.requests, (std::vector<std::string>{kWdesc, kMdesc}));
}

TEST(FetchDescriptionTest, MobileFragments) {
  const struct {
    const char* name;
    std::string answer;  // UTF-8, as the endpoint sends it
    std::string wireless;
  } cases[] = {
      {"text and sized picture joined",
       "{\"pages\":[\"<txt>文字A</txt>\",\"<img size=750x500>//img.test/c.jpg</img>\"]}",
       G("<wapDesc><txt>文字A</txt><img>http://img.test/c.jpg</img></wapDesc>")},
      {"capital IMG SIZE left alone", "{\"pages\":[\"<txt>A</txt>\",\"<IMG SIZE=1x1>//img.test/d.jpg</IMG>\"]}",
       "<wapDesc><txt>A</txt><IMG SIZE=1x1>//img.test/d.jpg</IMG></wapDesc>"},
      {"plain scheme-less and https pictures",
       "{\"pages\":[\"<img>//img.test/e.jpg</img>\",\"<img>https://img.test/f.jpg</img>\"]}",
       "<wapDesc><img>http://img.test/e.jpg</img><img>http://img.test/f.jpg</img></wapDesc>"},
      {"quotes doubled", "{\"pages\":[\"<txt>a\\\"b</txt>\"]}", "<wapDesc><txt>a\\\"\"b</txt></wapDesc>"},
      // A stray NUL in the answer is a blank; what follows it is kept.
      {"NUL inside a fragment",
       "{\"pages\":[\"<txt>A" + std::string(1, '\0') + "B</txt>\",\"<img>//img.test/g.jpg</img>\"]}",
       "<wapDesc><txt>A B</txt><img>http://img.test/g.jpg</img></wapDesc>"},
      {"no answer", "", "<wapDesc></wapDesc>"},
  };
  // The "quotes doubled" case keeps its backslash, unlike the item description, where backslashes
  // are removed.
  for (const auto& c : cases) {
    FakeFetchers fakes;
    fakes.service[kMdesc] = c.answer;
    // The empty page yields no description or subtitle, so only the mobile answer matters here.
    EXPECT_EQ(RunStage(false, "", fakes).record.wireless_desc, c.wireless) << c.name;
  }
}

TEST(FetchDescriptionTest, NothingAnsweredLeavesEmptyFields) {
  FakeFetchers fakes;
  const DescriptionRun run = RunStage(true, "no markers at all", fakes);
  EXPECT_EQ(run.record.description, "");
  EXPECT_EQ(run.record.subtitle, "");
  EXPECT_EQ(run.record.wireless_desc, "<wapDesc></wapDesc>");
  // A page without the description address asks for the bare scheme, which fails.
  EXPECT_EQ(run.requests, (std::vector<std::string>{"http:", kMdesc}));
  // The start and end lines are both logged even when nothing was found.
  EXPECT_EQ(run.log.size(), 2u);
}

}  // namespace
}  // namespace pelgrane::media
