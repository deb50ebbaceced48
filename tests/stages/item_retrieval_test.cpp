/*
 * Runs RetrieveItem over fetchers that note each request instead of sending it. The last two
 * characters of the app key choose the way: 99 posts to the relay, 88 gets a page at a configured
 * prefix, and other keys send a signed open platform request. Whatever answer comes back is then
 * decoded into GBK page text.
 */
#include "stages/item_retrieval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stages/top_request.h"
#include "text/charset.h"

namespace pelgrane::stages {
namespace {

struct Call {
  std::string kind;  // "page", "get", "post"
  std::string address;
  std::string extra;  // header text or body
};

// Fetchers that record every request and answer with one fixed text.
struct RecordingFetchers {
  std::vector<Call> calls;
  std::string answer;
  // The three lambdas hold a pointer to this recorder, so it must stay in place for as long as the
  // returned fetchers are used. They read the answer at the time of the request.
  item::ItemFetchers Make() {
    item::ItemFetchers f;
    f.pageGet = [this](const std::string& a, const std::string& h) {
      calls.push_back({"page", a, h});
      return answer;
    };
    f.serviceGet = [this](const std::string& a) {
      calls.push_back({"get", a, ""});
      return answer;
    };
    f.servicePost = [this](const std::string& a, const std::string& b) {
      calls.push_back({"post", a, b});
      return answer;
    };
    return f;
  }
};

item::EngineEndpoints TestEndpoints() {
  item::EngineEndpoints e;
  e.itemRelayHost = "relay.test:81";
  e.itemAddressPrefix = "http://prefix.test/item?id=";
  e.topGatewayHost = "gw.test";
  return e;
}

// A pair at the front or in the middle does not count: 9912 ends in 12 and 989 ends in 89, so both
// go to the open platform. So do keys shorter than two characters.
TEST(RetrievalKindTest, OnlyTheLastTwoCharactersCount) {
  const struct {
    const char* appKey;
    RetrievalKind kind;
  } cases[] = {
      {"99", RetrievalKind::Relay},          {"12345699", RetrievalKind::Relay},
      {"88", RetrievalKind::ConfiguredPage}, {"7788", RetrievalKind::ConfiguredPage},
      {"9912", RetrievalKind::OpenPlatform}, {"8899x1", RetrievalKind::OpenPlatform},
      {"9", RetrievalKind::OpenPlatform},    {"", RetrievalKind::OpenPlatform},
      {"989", RetrievalKind::OpenPlatform},
  };
  for (const auto& c : cases) EXPECT_EQ(RetrievalKindOf(c.appKey), c.kind) << c.appKey;
}

TEST(RetrieveItemTest, RelayKindSendsOnePostWithExactBody) {
  RecordingFetchers rec;
  rec.answer = "relay answer";
  // The secret itself is not in the body, only its digest together with the id.
  const std::string page = RetrieveItem("42", {"key99", "relaysecret"}, TestEndpoints(), rec.Make());
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].kind, "post");
  EXPECT_EQ(rec.calls[0].address, "http://relay.test:81/item_get");
  // m = lower-case MD5 of "42relaysecret".
  EXPECT_EQ(rec.calls[0].extra, "_id=42&m=92f4a97f94499b20fe018b9e0e45ccd6");
  EXPECT_EQ(page, "relay answer");
}

TEST(RetrieveItemTest, ConfiguredKindGetsPrefixPlusIdWithoutHeaders) {
  RecordingFetchers rec;
  RetrieveItem("42", {"abc88", "s"}, TestEndpoints(), rec.Make());
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].kind, "page");
  EXPECT_EQ(rec.calls[0].address, "http://prefix.test/item?id=42");
  EXPECT_EQ(rec.calls[0].extra, "");
}

TEST(RetrieveItemTest, OpenPlatformKindSendsTheSignedItemGet) {
  RecordingFetchers rec;
  // The key starts with 99 but ends in 12, so the leading pair must not select the relay.
  RetrieveItem("42", {"99key12", "sec"}, TestEndpoints(), rec.Make());
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].kind, "get");
  const std::string& address = rec.calls[0].address;
  EXPECT_EQ(address.find("session"), std::string::npos);
  // The request's own timestamp, decoded, reproduces the whole address.
  const std::size_t at = address.find("&timestamp=");
  ASSERT_NE(at, std::string::npos);
  // The name with its & and = takes 11 characters. The encoded stamp takes 21: 10 for the date, 3
  // for %20 and 8 for the time.
  std::string stamp = address.substr(at + 11, 21);
  ASSERT_EQ(stamp.substr(10, 3), "%20");
  stamp.replace(10, 3, " ");
  // Rebuilding with the stamp that was sent, not with a new clock reading, keeps the comparison
  // exact, signature included, even if a second has passed.
  EXPECT_EQ(address, BuildTopRequestUrl("gw.test", "99key12", "sec", "", "xml", "md5", "taobao.item.get",
                                        {{"fields", std::string(kItemGetFields)}, {"num_iid", "42"}}, stamp));
}

TEST(RetrieveItemTest, OpenPlatformKindWithoutSecretFetchesNothing) {
  RecordingFetchers rec;
  rec.answer = "should not arrive";
  // Without a secret no address can be signed, so the result is empty and no fetcher is called.
  EXPECT_EQ(RetrieveItem("42", {"key12", ""}, TestEndpoints(), rec.Make()), "");
  EXPECT_TRUE(rec.calls.empty());
}

TEST(RetrieveItemTest, AnswerIsDecodedAsPageText) {
  RecordingFetchers rec;
  // Declared GBK: kept as it is, NUL bytes becoming blanks at full length.
  rec.answer = std::string("<meta charset=\"gbk\">\0\xC4\xE3", 23);
  // The length 23 is 20 for the tag, 1 for the NUL and 2 for the GBK character; without it the
  // literal would end at the NUL.
  EXPECT_EQ(RetrieveItem("1", {"k99", "s"}, TestEndpoints(), rec.Make()), "<meta charset=\"gbk\"> \xC4\xE3");
  // Declared otherwise: taken as UTF-8 and converted.
  rec.answer = "charset=gbk \xE4\xBD\xA0";
  // The bare charset=gbk without quotes does not count as a GBK declaration here, so the three
  // UTF-8 bytes become one two-byte GBK character.
  EXPECT_EQ(RetrieveItem("1", {"k99", "s"}, TestEndpoints(), rec.Make()),
            "charset=gbk " + text::Utf8ToGbk("\xE4\xBD\xA0"));
}

}  // namespace
}  // namespace pelgrane::stages
