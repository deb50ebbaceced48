// The rules on one item's record: titles (replacement order, prefix and suffix, the GBK byte
// cut, doubled quotes), SKU prices and stock, forbidden words in text but not in markup, the
// package columns, and the changes listed for each.
#include <gtest/gtest.h>

#include "rules/changes_list.h"
#include "rules/record_rules.h"
#include "rules/sku_field.h"
#include "support/temp_folder.h"

namespace pelgrane::rules {
namespace {

using pelgrane::testing::G;

ListingRules MarkupRule() {
  ListingRules rules;
  rules.price.multiplyUnits = 13;
  rules.price.multiplyScale = 10;
  rules.price.addCents = 500;
  rules.price.active = true;
  return rules;
}

TEST(RecordRulesTest, Titles) {
  struct Case {
    const char* title;  // UTF-8, in the record's form (quotes doubled)
    std::vector<std::pair<const char*, const char*>> replacements;
    const char* prefix;
    const char* suffix;
    std::optional<std::size_t> maxBytes;
    const char* expected;
    bool cut;
  };
  const Case cases[] = {
      // In order of their number: the second sees what the first made.
      {"旧款连衣裙", {{"旧款", "新款"}, {"新款", "2025新款"}}, "", "", {}, "2025新款连衣裙", false},
      {"红红红", {{"红", "蓝"}}, "", "", {}, "蓝蓝蓝", false},
      {"连衣裙", {}, "【包邮】", "女", {}, "【包邮】连衣裙女", false},
      // 60 bytes: a pair that would straddle the limit goes whole.
      {"abc连衣裙", {}, "", "", 6, "abc连", true},
      {"abcd连衣裙", {}, "", "", 6, "abcd连", true},
      {"连衣裙", {}, "", "", 6, "连衣裙", false},
      // A quote counts once, as the uploader reads it, and stays doubled in the record.
      {"14\"\"寸包", {}, "", "", 5, "14\"\"寸", true},
      {"a\"\"b", {}, "x", "", {}, "xa\"\"b", false},
  };
  for (const Case& c : cases) {
    ListingRules listing;
    for (const auto& [from, to] : c.replacements) listing.title.replacements.emplace_back(G(from), G(to));
    listing.title.prefix = G(c.prefix);
    listing.title.suffix = G(c.suffix);
    listing.title.maxBytes = c.maxBytes;
    package::ItemRecord record;
    record.num_id = "7";
    record.title = G(c.title);
    const ItemChanges changes = RecordRules(listing).Apply(record);
    EXPECT_EQ(record.title, G(c.expected)) << c.title;
    const bool listed = !changes.fields.empty() && changes.fields.front().field == "宝贝名称";
    EXPECT_EQ(listed, std::string(c.title) != c.expected) << c.title;
    if (listed) {
      EXPECT_EQ(changes.fields.front().change.find("截断") != std::string::npos, c.cut) << c.title;
    }
  }
}

TEST(RecordRulesTest, ItemAndSkuPricesAndStockTakeTheSameRule) {
  ListingRules listing = MarkupRule();
  listing.stock.cap = 10;
  package::ItemRecord record;
  record.num_id = "501";
  record.title = "t";
  record.price = "99.00";
  record.num = "17";
  record.skuProps =
      "119.00:12::1627207:3232483;5919063:6536025;109.00:0::1627207:28341;20509:28316;"
      "99.00:5:code7:1627207:28320;20509:28314;";
  const ItemChanges changes = RecordRules(listing).Apply(record);
  EXPECT_EQ(record.price, "133.70");
  EXPECT_EQ(record.num, "10");
  EXPECT_EQ(record.skuProps,
            "159.70:10::1627207:3232483;5919063:6536025;146.70:0::1627207:28341;20509:28316;"
            "133.70:5:code7:1627207:28320;20509:28314;");
  // The item price stays within the SKUs' range.
  std::vector<double> prices;
  for (const SkuAmounts& sku : ReadSkuAmounts(record.skuProps)) prices.push_back(std::stod(sku.price));
  EXPECT_GE(std::stod(record.price), *std::min_element(prices.begin(), prices.end()));

  ASSERT_EQ(changes.fields.size(), 3u);
  EXPECT_EQ(changes.fields[0].field, "宝贝价格");
  EXPECT_EQ(changes.fields[0].change, "99.00 → 133.70");
  EXPECT_EQ(changes.fields[1].change, "17 → 10");
  EXPECT_EQ(changes.fields[2].field, "销售属性组合");
  EXPECT_EQ(changes.fields[2].change, "价格 119.00,109.00,99.00 → 159.70,146.70,133.70；库存 12,0,5 → 10,0,5");
}

TEST(RecordRulesTest, ForbiddenWordsInTextOnly) {
  ListingRules listing;
  listing.words.words = {G("最佳"), G("第一"), G("全网最低"), G("最低"), G("呗")};
  struct Case {
    std::string package::ItemRecord::*field;
    const char* before;
    const char* removed;  // after `remove`
    int found;            // by `remove`
    int reported;         // by `report`
  };
  using R = package::ItemRecord;
  const Case cases[] = {
      {&R::subtitle, "全网最低 最佳品质", " 品质", 2, 2},  // the longest phrase first
      {&R::subtitle, "最最佳佳", "", 2, 1},                // what a removal joins goes too
      // Tags, attributes and picture addresses stay as they are.
      {&R::description, "<p title=\"最佳\">最佳<img src=\"http://p/第一.jpg\">第一</p>",
       "<p title=\"最佳\"><img src=\"http://p/第一.jpg\"></p>", 2, 2},
      {&R::description, "<style>.最佳{}</style>好", "<style>.最佳{}</style>好", 0, 0},
      {&R::wireless_desc, "<wapDesc><txt>最佳</txt><img>http://p/最佳.jpg</img></wapDesc>",
       "<wapDesc><txt></txt><img>http://p/最佳.jpg</img></wapDesc>", 1, 1},
      // The bytes of 呗 (DF C2) across two characters are no match: 斑 (B0 DF) 马 (C2 ED).
      {&R::subtitle, "斑马", "斑马", 0, 0},
  };
  for (WordAction action : {WordAction::Remove, WordAction::Report}) {
    listing.words.action = action;
    const RecordRules rules(listing);
    for (const Case& c : cases) {
      package::ItemRecord record;
      record.title = "t";
      record.*c.field = G(c.before);
      const ItemChanges changes = rules.Apply(record);
      EXPECT_EQ(record.*c.field, G(action == WordAction::Remove ? c.removed : c.before)) << c.before;
      EXPECT_EQ(changes.wordsFound, action == WordAction::Remove ? c.found : c.reported) << c.before;
      EXPECT_EQ(changes.Changed(), action == WordAction::Remove && c.found > 0) << c.before;
    }
  }
}

TEST(RecordRulesTest, ChangesListHasALinePerItemAndField) {
  ListingRules listing = MarkupRule();
  listing.words.words = {G("最佳")};
  listing.package.postageId = "1234";
  listing.package.sellerCids = ",12,";
  const RecordRules rules(listing);
  package::ItemRecord changed;
  changed.num_id = "501";
  changed.title = G("最佳\tT恤");
  changed.price = "10.00";
  package::ItemRecord untouched;  // no price, no words, columns already as the rules say
  untouched.num_id = "502";
  untouched.title = G("T恤");
  untouched.postage_id = "1234";
  untouched.seller_cids = ",12,";
  const std::vector<ItemChanges> items = {rules.Apply(changed), rules.Apply(untouched)};
  EXPECT_EQ(ChangesListFile(items),
            "\xEF\xBB\xBF"
            "501\t宝贝名称\t最佳 T恤 →  T恤\r\n"
            "501\t宝贝名称\t违禁词：最佳（已删除）\r\n"
            "501\t宝贝价格\t10.00 → 18.00\r\n"
            "501\t邮费模版ID\t0 → 1234\r\n"
            "501\t店铺类目\t → ,12,\r\n");
  const ChangeCounts counts = CountChanges(items);
  EXPECT_EQ(counts.itemsChanged, 1);
  EXPECT_EQ(counts.wordsFound, 1);
  EXPECT_EQ(ChangesListPathFor("/p/a.csv"), "/p/a.csv.changes.txt");
}

}  // namespace
}  // namespace pelgrane::rules
