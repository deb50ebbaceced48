// The attribute list, the food-safety fields and the conversion of attributes into property ids,
// aliases, brand riders and user-input properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item/worker_regexes.h"
#include "stages/attribute_conversion.h"
#include "stages/attribute_list.h"
#include "stages/food_safety.h"
#include "stages/item_pipeline.h"
#include "text/charset.h"

namespace pelgrane::stages {
namespace {

// The literals here are UTF-8, but the stages read and write GBK. G converts input on the way in,
// and U turns results back so that an expectation can be written, and a mismatch read, as plain
// text.
std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }
std::string U(const std::string& gbk) { return text::GbkToUtf8(gbk); }

// Builds a detail document in GBK with the pairs under data.props. Names and values are pasted in
// without escaping, so a caller must pass text that is already valid inside a JSON string: the
// quote in the 型号 value arrives as a backslash and a quote.
std::string Wdetail(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string items;
  for (const auto& [name, value] : pairs) {
    if (!items.empty()) items += ",";
    items += "{\"name\":\"" + name + "\",\"value\":\"" + value + "\"}";
  }
  return G("{\"data\":{\"props\":[" + items + "],\"descInfo\":{}}}");
}

TEST(ReadAttributeListTest, PiecesCommasSemicolonsAndQuotes) {
  item::WorkerRegexes regexes;
  // A comma splits a value into entries that repeat the name, so 红色,蓝色 gives two 颜色分类 entries. Of
  // two commas in a row the first stays with the left piece (糖,,盐 gives 糖, and 盐), and a comma at
  // the end adds no empty entry. A semicolon ends an entry in the list, so one inside a value is
  // written as //.
  EXPECT_EQ(
      U(ReadAttributeList(
          Wdetail({{"颜色分类", "红色,蓝色"}, {"配料", "糖,,盐"}, {"尺寸", "a;b"}, {"型号", "X\\\"1"}, {"空", "v,"}}),
          regexes)),
      "颜色分类:红色;颜色分类:蓝色;配料:糖,;配料:盐;尺寸:a//b;型号:X\"1;空:v;");
  EXPECT_EQ(ReadAttributeList("{\"item\":{}}", regexes), "");
  EXPECT_EQ(ReadAttributeList("", regexes), "");
}

TEST(FoodSafetyTest, DatesReadAndDerived) {
  const struct {
    const char* text;
    const char* date;
  } cases[] = {{"2016-01-05", "2016-01-05"},
               {"2016/3/1", "2016-03-01"},
               {"2016.12.31 08:00", "2016-12-31"},
               {"2016年2月29日", "2016-02-29"},
               {"2015-02-29", "100-01-01"},
               {"soon", "100-01-01"},
               {"", "100-01-01"},
               {"2016-01-05x", "100-01-01"}};
  for (const auto& c : cases) EXPECT_EQ(FormatFoodDate(ReadFoodDate(G(c.text))), c.date) << c.text;
  EXPECT_EQ(FormatFoodDate(AddDays(ReadFoodDate("2016-12-28"), 8)), "2017-01-05");
  EXPECT_EQ(FormatFoodDate(AddDays(ReadFoodDate("bad"), 8)), "100-01-09");
}

TEST(FoodSafetyTest, FoodItemFieldsAndRemainingEntries) {
  const std::string list =
      G("品牌:山野;厂名:山野食品;厂址:杭州,西湖;厂家联系方式:0571;配料表:花生;储藏方法:阴凉;保质期:180;"
        "食品添加剂:无;生产许可证编号:SC1;产品标准号:GB 1;生产日期:2016-01-05 至 2016-03-01;水果种类:苹果;");
  const FoodSafetyResult food = ExtractFoodSafety(list);
  // The stock dates are derived from the end of production, 2016-03-01: one day later is the
  // start, 03-02, and eight days later the end, 03-09. The supplier repeats the factory, and the
  // comma in the site becomes a full-width one.
  EXPECT_EQ(U(food.foodparame),
            "contact:0571;design_code:GB 1;factory:山野食品;factory_site:杭州，西湖;food_additive:无;mix:花生;"
            "period:180;plan_storage:阴凉;prd_license_no:SC1;product_date_end:2016-03-01;"
            "product_date_start:2016-01-05;stock_date_end:2016-03-09;stock_date_start:2016-03-02;supplier:山野食品;");
  EXPECT_EQ(U(food.attributeList), "品牌:山野;水果种类:苹果;");

  // A value of several pieces stays whole in its field and leaves the list with every piece;
  // a longer name that ends in a label's name is no food-safety entry.
  item::WorkerRegexes regexes;
  // ReadAttributeList turns 花生,盐,糖 into three 配料表 entries, so ExtractFoodSafety has to gather
  // entries of the same name and join them again with full-width commas.
  const std::string pieces =
      ReadAttributeList(Wdetail({{"配料表", "花生,盐,糖"}, {"生产厂名", "某厂"}, {"厂名", "山野,分厂"}}), regexes);
  const FoodSafetyResult whole = ExtractFoodSafety(pieces);
  // The semicolons on both sides of the searched text pin the complete field, so a value with a
  // piece missing or added does not pass.
  EXPECT_NE(U(whole.foodparame).find(";factory:山野，分厂;"), std::string::npos) << U(whole.foodparame);
  EXPECT_NE(U(whole.foodparame).find(";mix:花生，盐，糖;"), std::string::npos) << U(whole.foodparame);
  EXPECT_EQ(U(whole.attributeList), "生产厂名:某厂;");
}

TEST(FoodSafetyTest, EmptyDateBlockAndItemsThatAreNotFood) {
  // A single date without 至 is no range: the four date fields stay empty, yet the entry still
  // leaves the list. Fields without an entry are written with an empty value and not left out.
  const FoodSafetyResult noDates = ExtractFoodSafety(G("配料表:花生;生产日期:2016-01-05;"));
  EXPECT_EQ(U(noDates.foodparame),
            "contact:;design_code:;factory:;factory_site:;food_additive:;mix:花生;period:;plan_storage:;"
            "prd_license_no:;product_date_end:;product_date_start:;stock_date_end:;stock_date_start:;;supplier:;");
  EXPECT_EQ(noDates.attributeList, "");

  // A range whose two ends cannot be read differs from a missing range: both ends become
  // 100-01-01, and the stock dates follow from that as 01-02 and 01-09.
  const FoodSafetyResult unreadable = ExtractFoodSafety(G("水果种类:梨;生产日期:去年 至 今年;"));
  EXPECT_NE(U(unreadable.foodparame)
                .find("product_date_end:100-01-01;product_date_start:100-01-01;"
                      "stock_date_end:100-01-09;stock_date_start:100-01-02;"),
            std::string::npos);

  // A factory name alone does not make an item food. The list must then come back unchanged, with
  // 厂名 still in it.
  const std::string clothing = G("材质:棉;厂名:某厂;");
  EXPECT_EQ(ExtractFoodSafety(clothing).foodparame, "");
  EXPECT_EQ(ExtractFoodSafety(clothing).attributeList, clothing);
}

// Gives one property record with a trailing comma, so that records can simply be joined. A nonzero
// parent pair ties the property to one value of another property.
std::string Property(const std::string& name, int pid, int parentPid = 0, int parentVid = 0) {
  return "{\"name\":\"" + name + "\",\"parent_pid\":" + std::to_string(parentPid) +
         ",\"parent_vid\":" + std::to_string(parentVid) + ",\"pid\":" + std::to_string(pid) + ",\"must\":false},";
}
std::string Value(const std::string& alias, int pid, const std::string& propName, int vid) {
  return "{\"name_alias\":\"" + alias + "\",\"pid\":" + std::to_string(pid) + ",\"prop_name\":\"" + propName +
         "\",\"sort_order\":1,\"status\":\"normal\",\"vid\":" + std::to_string(vid) + "},";
}

// The repeated names are deliberate test data: 款式 is 501 under 风格 value 1 and 502 under value 2,
// and 书名 exists both without a parent and under 9:9. The value 棉\/麻 keeps the escaped slash of
// JSON text, while an attribute list has a plain one.
const std::string kCategory =
    G(Property("品牌", 20000) + Property("风格", 20608) + Property("款式", 501, 20608, 1) +
      Property("款式", 502, 20608, 2) + Property("书名", 700) + Property("书名", 701, 9, 9) + Property("净含量", 800) +
      Property("材质", 900) + Value("Acme", 20000, "品牌", 11) + Value("通勤", 20608, "风格", 1) +
      Value("街头", 20608, "风格", 2) + Value("修身", 501, "款式", 51) + Value("修身", 502, "款式", 52) +
      Value("500g", 800, "净含量", 81) + Value("棉\\/麻", 900, "材质", 91) + Value("测试之书", 700, "书名", 71));

// Runs one conversion with fresh regexes. A counter from 99900000 replaces the random pids, so
// expectations can name them exactly, and the sale value 1:2; is what cateProps starts with.
AttributeResult Convert(const std::string& utf8List, const std::string& page = "", bool isTmall = true) {
  item::WorkerRegexes regexes;
  const std::string list = G(utf8List);
  AttributeInput input;
  input.attributeList = list;
  input.categoryProps = kCategory;
  input.itemPage = page;
  input.isTmall = isTmall;
  input.saleValues = "1:2;";
  int next = 99900000;
  return ConvertAttributes(input, regexes, [&next] { return next++; });
}

TEST(ConvertAttributesTest, EachKindOfEntry) {
  // inputPids and inputValues grow at the front: 产地 then 季节 gives 99900001 before 99900000. A
  // rider is likewise put directly after the brand, so 型号 then 系列 reads Acme;系列;S2;型号;X1. For
  // 款式:修身 the parent decides: 风格:街头 is 20608:2, which selects pid 502 and value 52, and without 风格
  // the entry becomes user input.
  const struct {
    const char* name;
    std::string list, cateProps, inputPids, inputValues;
  } cases[] = {
      {"sale-property names dropped", "颜色分类:红色;颜色分类:蓝色;尺码:S;颜色:黑;", "1:2;", "", ""},
      {"value and name", "品牌:Acme;", "1:2;20000:11;", "", ""},
      {"escaped slash in the category", "材质:棉/麻;", "1:2;900:91;", "", ""},
      {"under the parent's value", "风格:街头;款式:修身;", "1:2;20608:2;502:52;", "", ""},
      {"parent not given", "款式:修身;", "1:2;99900000:573570674;", "99900000,", "修身,"},
      {"重量(g) as 净含量", "重量(g):500g;", "1:2;800:81;", "", ""},
      {"重量(g) unknown value keeps 净含量's pid", "重量(g):1kg;", "1:2;800:573570674;", "800,", "1kg,"},
      {"书名 under several parents", "书名:测试之书;", "1:2;700:71;", "", ""},
      {"property known, value not", "材质:丝(绸)+;", "1:2;900:573570674;", "900,", "丝(绸)+,"},
      {"property unknown", "产地:杭州;季节:夏;", "1:2;99900000:573570674;99900001:573570674;", "99900001,99900000,",
       "夏,杭州,"},
      {"型号 rides on the brand", "品牌:Acme;型号:X1;系列:S2;", "1:2;20000:11;", "20000,", "Acme;系列;S2;型号;X1,"},
      {"brand found later keeps no rider", "型号:X1;品牌:Acme;", "1:2;20000:11;", "20000,", ";型号;X1,"},
      {"riders only on the brand's own text", "品牌:Nova;系列:Nova Pro;型号:X1;", "1:2;20000:573570674;", "20000,",
       "Nova;型号;X1;系列;Nova Pro,"},
      {"second rider without a brand", "型号:X1;系列:S2;", "1:2;", "20000,", ";系列;S2;型号;X1,"},
      {"entry inside a longer one stays whole", "品牌:Acme;适用品牌:Acme;", "1:2;20000:11;99900000:573570674;",
       "99900000,", "Acme,"},
      {"dropped entry inside a longer one", "颜色:红色;主要颜色:红色;", "1:2;99900000:573570674;", "99900000,",
       "红色,"},
      {"repeated entry", "产地:杭州;产地:杭州;", "1:2;99900000:573570674;99900001:573570674;", "99900001,99900000,",
       "杭州,杭州,"},
  };
  for (const auto& c : cases) {
    const AttributeResult result = Convert(c.list);
    EXPECT_EQ(U(result.cateProps), c.cateProps) << c.name;
    EXPECT_EQ(U(result.inputPids), c.inputPids) << c.name;
    EXPECT_EQ(U(result.inputValues), c.inputValues) << c.name;
  }
}

TEST(ConvertAttributesTest, ValueShownAsASaleValueBecomesAnAlias) {
  // The list holds plain quotes and the page holds &quot;, so the value has to be matched in its
  // escaped form. The alias keeps that form too.
  const std::string tmallPage = G("<li data-value=\"1627207:9\" title=\"雾&quot;蓝&quot;\"><a></a></li>\n");
  AttributeResult tmall = Convert("主要颜色:雾\"蓝\";", tmallPage);
  EXPECT_EQ(U(tmall.cateProps), "1:2;1627207:9;");
  EXPECT_EQ(U(tmall.propAlias), "1627207:9:雾&quot;蓝&quot;;");

  // Here the text stands in a span inside the link and not in a title attribute, which is why
  // isTmall is passed as false.
  const std::string taobaoPage = G("<li data-value=\"1627207:8\" class=\"x\">\n<a href=\"#\">\n<span>a/b</span>");
  AttributeResult taobao = Convert("主要颜色:a/b;", taobaoPage, false);
  EXPECT_EQ(U(taobao.cateProps), "1:2;1627207:8;");
  EXPECT_EQ(U(taobao.propAlias), "1627207:8:a/b;");
}

TEST(ConvertAttributesTest, RandomPidsStayInTheirRange) {
  for (int i = 0; i < 200; ++i) {
    const int pid = RandomUserInputPid();
    // ASSERT ends the test at the first pid out of range, which avoids up to 200 reports of the
    // same failure.
    ASSERT_GE(pid, kUserInputPidFirst);
    ASSERT_LE(pid, kUserInputPidLast);
  }
}

TEST(ConvertAttributesTest, PageTextThatBreaksPatternsGivesUserInput) {
  // Names and values such as a{ and ((x| are broken regular expressions if they enter a pattern
  // unescaped. All three entries must still come through as user input, numbered 0 to 2 and listed
  // in reverse.
  const AttributeResult result = Convert("a{:b?;c\\:((x|;名:?;");
  EXPECT_EQ(U(result.inputPids), "99900002,99900001,99900000,");
}

// Stages 4 to 7 of the pipeline for two items of one worker: the second has no brand, and
// its 型号 must ride on an empty brand rather than on the first item's.
TEST(ConvertAttributesTest, SecondItemOfAWorkerStartsWithoutABrand) {
  const ItemPipeline pipeline = ItemPipeline::Standard();
  item::WorkerRegexes regexes;
  // Each call builds a new context, but both share the worker's regexes, as items of one worker
  // do. Stage orders count from 1 and the vector from 0, hence the subtraction. Stage 5 is not
  // run.
  auto item = [&](const std::vector<std::pair<std::string, std::string>>& props) {
    item::ItemContext context;
    context.regexes = &regexes;
    context.isTmall = true;
    context.categoryProps = kCategory;
    context.wdetailText = Wdetail(props);
    for (int order : {4, 6, 7}) pipeline.stages[static_cast<std::size_t>(order - 1)].run(context);
    return context;
  };
  const item::ItemContext first = item({{"品牌", "Acme"}, {"型号", "M7"}});
  EXPECT_EQ(U(first.record.inputValues), "Acme;型号;M7,");
  // Taken after the first item, so the fixed patterns that item needed are already counted. If the
  // second item compiled them again, the later comparison would fail.
  const int compiled = regexes.FixedCount();
  const item::ItemContext second = item({{"型号", "M7"}});
  EXPECT_EQ(U(second.brandValue), "");
  EXPECT_EQ(U(second.record.inputValues), ";型号;M7,");
  EXPECT_EQ(regexes.FixedCount(), compiled) << "the worker's fixed patterns are compiled once";
}

}  // namespace
}  // namespace pelgrane::stages
