// The SKU list, the sale values with their alias and custom lists, the sale options and the
// Tmall custom-to-standard conversion, on small pages and category data.
#include <gtest/gtest.h>

#include <string>

#include "app/live_options.h"
#include "item/worker_regexes.h"
#include "stages/sale_options.h"
#include "stages/sale_values.h"
#include "stages/sku_list.h"
#include "stages/tmall_custom_values.h"
#include "text/charset.h"

namespace pelgrane::stages {
namespace {

// The literals here are UTF-8, while the values compared are GBK, where each Chinese character
// used below takes two bytes.
std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// One entry of the page's SKU map. The path is enclosed in semicolons, and the stock is a bare
// number while the price is quoted.
std::string TmallSku(const std::string& path, const std::string& price, const std::string& stock) {
  return "\";" + path + ";\":{\"price\":\"" + price + "\",\"priceCent\":1,\"skuId\":\"9\",\"stock\":" + stock + "}";
}

TEST(BuildSkuListTest, TmallEntriesInReversePageOrderWithoutNegativePairs) {
  item::WorkerRegexes regexes;
  const std::string page = "x = {" + TmallSku("1627207:28320;20509:28314", "10.00", "1") + "," +
                           TmallSku("1627207:28341;-1:-2;20509:28315", "11.00", "0") + "," +
                           TmallSku("1627207:28326", "12.50", "7") + "};";
  // An entry reads price:stock::path, and the last one on the page comes first. The -1:-2 pair is
  // cut out of the middle of its path, and a stock of 0 still gives an entry.
  EXPECT_EQ(TmallSkuList(page, regexes),
            "12.50:7::1627207:28326;11.00:0::1627207:28341;20509:28315;10.00:1::1627207:28320;20509:28314;");
  EXPECT_EQ(TmallSkuList("no map here", regexes), "");
}

TEST(BuildSkuListTest, TaobaoStockFromTheStockDocumentByExactLayout) {
  item::WorkerRegexes regexes;
  // The blanks and line breaks vary on purpose, as the page pattern has to accept them. The page's
  // own stocks, 3 and 4, must not show up in the result.
  const std::string page =
      "m = {\";1:10;\":  {\"skuId\" : \"1\",\n \"oversold\": \"false\" , \"price\" : \"5.00\",\n \"stock\" : \"3\" },"
      "\";1:11;\":{\"skuId\" : \"2\", \"oversold\":\"false\", \"price\" : \"6.00\", \"stock\" :\"4\"}}";
  const std::string sib =
      "\";1:10;\":{\r\n" + std::string(44, ' ') + "\"oversold\":\"false\",\r\n" + std::string(16, ' ') +
      "\"stock\": \"30\"},"
      // Fifteen blanks: not the document's layout, so no stock is found.
      "\";1:11;\":{\r\n" +
      std::string(44, ' ') + "\"oversold\":\"false\",\r\n" + std::string(15, ' ') + "\"stock\": \"40\"}";
  // Path 1:10 finds 30 in the stock document. Path 1:11 finds nothing there, so its stock stays
  // empty and three colons stand in a row.
  EXPECT_EQ(TaobaoSkuList(page, sib, regexes), "6.00:::1:11;5.00:30::1:10;");
  // The second page form; a negative pair stays on Taobao items.
  EXPECT_EQ(TaobaoSkuList("{\";-1:-2;\":{\"price\":\"8.00\",\"skuId\":\"3\"}", "", regexes), "8.00:::-1:-2;");
  EXPECT_EQ(TaobaoSkuList("<html>no skus</html>", sib, regexes), "");
}

// Two colours and two sizes, followed by a record with parent_pid 0, which a conversion test below
// depends on. The order matters: 28320 and 28314 come first for their property and are therefore
// the first replacements handed out.
const std::string kCategory =
    R"~({"name_alias":"White","pid":1627207,"prop_name":"Colour","sort_order":1,"status":"normal","vid":28320},)~"
    R"~({"name_alias":"Black","pid":1627207,"prop_name":"Colour","sort_order":2,"status":"normal","vid":28341},)~"
    R"~({"name_alias":"S","pid":20509,"prop_name":"Size","sort_order":1,"status":"normal","vid":28314},)~"
    R"~({"name":"Size","parent_pid":0,"parent_vid":0,"pid":20509,"must":false})~";

// The name stands both in the title and in the span, so this markup does not show which of them is
// read.
std::string TmallLi(const std::string& pv, const std::string& name) {
  return "<li data-value=\"" + pv + "\" title=\"" + name + "\"><a><span>" + name + "</span></a></li>\n";
}

TEST(CollectSaleValuesTest, StandardAliasAndCustomByPidCount) {
  item::WorkerRegexes regexes;
  // 20021 occurs exactly once in the data: at most once is a custom value, twice an alias.
  const std::string category =
      kCategory +
      R"~(,{"name_alias":"Cotton","pid":20021,"prop_name":"Fabric","sort_order":1,"status":"normal","vid":105})~";
  const std::string page = TmallLi("1627207:28320", "White") + TmallLi("1627207:28341", "Night &quot;Black&quot;") +
                           TmallLi("20509:28314", "S") + TmallLi("20509:99", "XXL") +
                           TmallLi("5919063:1", "a&lt;b&gt;") + TmallLi("20021:7", "Linen");
  const SaleValueLists lists = CollectSaleValues(page, true, category, false, regexes);
  // The sale values keep page order and include those the category data does not know.
  EXPECT_EQ(lists.saleValues, "1627207:28320;1627207:28341;20509:28314;20509:99;5919063:1;20021:7;");
  // White equals the standard name and needs no alias. 28341 is shown under another name than
  // Black, and 20509:99 has no record of its own although its property is known, so both become
  // aliases. Each &quot; turns into two single quotes.
  EXPECT_EQ(lists.propAlias, "1627207:28341:Night ''Black'';20509:99:XXL;");
  // 5919063 is absent from the data and 20021 occurs once, so both are custom values, with &lt;
  // and &gt; decoded in the name.
  EXPECT_EQ(lists.inputCustomCpv, "5919063:1:a<b>;20021:7:Linen;");

  const std::string taobao =
      "<li data-value=\"1627207:28320\" title=\"x\">\n<a href=\"#\">\n<span>Milk</span></a></li>";
  // Passing false selects the Taobao form of the markup. The name comes from the span, Milk, and
  // not from the title, x; it differs from White and so becomes an alias.
  const SaleValueLists fromTaobao = CollectSaleValues(taobao, false, kCategory, false, regexes);
  EXPECT_EQ(fromTaobao.saleValues, "1627207:28320;");
  EXPECT_EQ(fromTaobao.propAlias, "1627207:28320:Milk;");
}

TEST(CollectSaleValuesTest, LongNamesCutToEightCharactersOnlyWithTheOption) {
  item::WorkerRegexes regexes;
  const std::string twenty = G("官方标配套餐组合十字");    // ten characters, 20 bytes
  const std::string sixteen = G("官方标配套餐组合");       // eight characters, 16 bytes
  const std::string mixed = "ab" + G("官方标配套餐组合");  // 18 bytes
  // With empty category data property 7 occurs zero times, so all three values land in the custom
  // list.
  const std::string page = TmallLi("7:1", twenty) + TmallLi("7:2", sixteen) + TmallLi("7:3", mixed);
  // The cut counts characters and not bytes. The mixed name has ten characters in 18 bytes and
  // keeps ab plus six Chinese ones, 14 bytes in all; the name of exactly eight characters stays
  // whole.
  EXPECT_EQ(CollectSaleValues(page, true, "", true, regexes).inputCustomCpv,
            "7:1:" + G("官方标配套餐组合") + ";7:2:" + sixteen + ";7:3:ab" + G("官方标配套餐") + ";");
  EXPECT_EQ(CollectSaleValues(page, true, "", false, regexes).inputCustomCpv,
            "7:1:" + twenty + ";7:2:" + sixteen + ";7:3:" + mixed + ";");
}

TEST(CollectSaleValuesTest, PageTextThatBreaksThePatternMatchesNothing) {
  item::WorkerRegexes regexes;
  // Shown names that are not valid inside a pattern, or make a pathological one.
  const std::string page =
      TmallLi("1627207:28320", "(((") + TmallLi("1627207:28341", "a{2,1}") + TmallLi("20509:28314", "(.*)*(.*)*(.*)*x");
  // The 20000 letters give a backtracking pattern a long text to run over. The call still has to
  // return normally, whatever the shown name contains.
  const SaleValueLists lists = CollectSaleValues(page, true, kCategory + std::string(20000, 'a'), false, regexes);
  EXPECT_EQ(lists.saleValues, "1627207:28320;1627207:28341;20509:28314;");
  // A name that matches nothing counts as different from the standard one, so each value gets an
  // alias with its name unchanged.
  EXPECT_EQ(lists.propAlias, "1627207:28320:(((;1627207:28341:a{2,1};20509:28314:(.*)*(.*)*(.*)*x;");
}

TEST(ApplySaleOptionsTest, DropsSkusAndAliasesAsTicked) {
  const struct {
    bool xsby, bmby;
    std::string sku, alias;
  } cases[] = {{false, false, "s", "a"}, {true, false, "", "a"}, {false, true, "s", ""}, {true, true, "", ""}};
  for (const auto& c : cases) {
    app::LiveOptions options;
    // The context only points at the options, so they are declared before it and outlive it. The
    // four cases show that each switch clears its own text and leaves the other alone.
    options.Update([&](app::LiveOptionValues& v) {
      v.dropSaleProperties = c.xsby;
      v.dropSaleAliases = c.bmby;
    });
    item::ItemContext context;
    context.options = &options;
    context.record.skuProps = "s";
    context.record.propAlias = "a";
    ApplySaleOptions(context);
    EXPECT_EQ(context.record.skuProps, c.sku);
    EXPECT_EQ(context.record.propAlias, c.alias);
  }
}

TEST(ConvertTmallCustomValuesTest, TmallColourIdsThenCustomValuesInAllFourTexts) {
  item::WorkerRegexes regexes;
  CustomValueTexts texts{
      "1627975:111:Fog;1627207:28341:Night;20509:77:One;", "1627975:111;1627207:28341;20509:77;20509:777;",
      "1.00:1::1627975:111;20509:77;2.00:1::1627207:28341;20509:777;", "pic1:1:0:1627975:111|http://p/1.jpg;"};
  ConvertTmallCustomValues(texts, kCategory, regexes);
  // 1627975 → 1627207 everywhere; vid 111 is unknown → first standard colour 28320; size 77 is
  // unknown → first standard size 28314, while 777 (not an alias) keeps its own id.
  EXPECT_EQ(texts.propAlias, "1627207:28320:Fog;1627207:28341:Night;20509:28314:One;");
  EXPECT_EQ(texts.cateProps, "1627207:28320;1627207:28341;20509:28314;20509:777;");
  // 20509:777 begins with the replaced 20509:77 and has to come through whole, here and in
  // cateProps.
  EXPECT_EQ(texts.skuProps, "1.00:1::1627207:28320;20509:28314;2.00:1::1627207:28341;20509:777;");
  // In the picture text the id ends at a bar instead of a semicolon, and that must count as its
  // end too.
  EXPECT_EQ(texts.picture, "pic1:1:0:1627207:28320|http://p/1.jpg;");
}

TEST(ConvertTmallCustomValuesTest, ColourAndSizeTestsDifferAndMissingStandardsLeaveValues) {
  item::WorkerRegexes regexes;
  // The same vid ":0" for both: it occurs bare in the data ("parent_pid":0), so the colour
  // counts as known, but no record ends in "vid":0}, so the size is replaced.
  CustomValueTexts known{"1627207:0:A;20509:0:B;", "1627207:0;20509:0;", "", ""};
  ConvertTmallCustomValues(known, kCategory, regexes);
  EXPECT_EQ(known.propAlias, "1627207:0:A;20509:28314:B;");

  // Only one standard size: the second custom size has no standard value of its position.
  CustomValueTexts few{"20509:1:A;20509:2:B;", "20509:1;20509:2;", "", ""};
  ConvertTmallCustomValues(few, kCategory, regexes);
  // A takes the only standard size, 28314. B would need a second one, so it keeps vid 2 in both
  // texts rather than sharing A's.
  EXPECT_EQ(few.propAlias, "20509:28314:A;20509:2:B;");
  EXPECT_EQ(few.cateProps, "20509:28314;20509:2;");
}

TEST(ConvertTmallCustomValuesTest, RunsOnlyWithTheOption) {
  app::LiveOptions options;
  item::ItemContext context;
  context.options = &options;
  context.categoryProps = kCategory;
  context.record.propAlias = "1627975:5:X;";
  ConvertTmallCustomValues(context);
  // With the option off even the change from 1627975 to 1627207 is left undone.
  EXPECT_EQ(context.record.propAlias, "1627975:5:X;");
  options.Update([](app::LiveOptionValues& v) { v.tmallCustomToStandard = true; });
  // The same context sees the new setting, as the option is read at each call. Vid 5 is unknown
  // and becomes the first standard colour, 28320.
  ConvertTmallCustomValues(context);
  EXPECT_EQ(context.record.propAlias, "1627207:28320:X;");
}

TEST(ReplaceIdTest, NeverRewritesPartOfALongerId) {
  // The id is replaced when a semicolon, a colon or the end of the text follows it; in 1627207:123
  // a further digit follows, so that one stays.
  EXPECT_EQ(ReplaceId("1627207:12;1627207:123;1627207:12:n", "1627207:12", "1627207:9"),
            "1627207:9;1627207:123;1627207:9:n");
  // Nor its end: 11627207 is another property.
  EXPECT_EQ(ReplaceId("11627207:12;1627207:12;", "1627207:12", "1627207:9"), "11627207:12;1627207:9;");
  // An id given with its colon stands for a whole property: the vid after it is kept, and the
  // digit before 1627975 in 21627975 still prevents a replacement.
  EXPECT_EQ(ReplaceId("21627975:5;1627975:5;", "1627975:", "1627207:"), "21627975:5;1627207:5;");
}

}  // namespace
}  // namespace pelgrane::stages
