// Whole command-line runs against the loopback world's sale-property and category services: a
// Tmall clothing item and a Taobao food item (its category known only to the lookup service) in
// the 5.x layout, and a Tmall item with `zdyzbb` on in the 4.x layout. The rows are checked
// field by field, and the category cache files the runs leave behind are checked too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "cli/cli_check.h"
#include "cli/cli_run.h"
#include "package/csv_headers.h"
#include "support/cli_fixture.h"
#include "support/temp_folder.h"
#include "text/charset.h"
#include "world/test_world.h"
#include "world/world_sale_answers.h"

namespace pelgrane::cli {
namespace {

namespace fs = std::filesystem;
using pelgrane::testing::G;
using pelgrane::testing::ReadFile;

constexpr const char* kArchiveSecret = "world-archive-secret";

// Records of a CSV text: fields split at commas outside quotes, "" inside quotes is one quote.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      records.back().push_back(field);
      field.clear();
      records.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  if (!field.empty() || !records.back().empty()) records.back().push_back(field);
  if (records.back().empty()) records.pop_back();
  return records;
}

// The row of item `numId`, as column name → value (UTF-8), named by the header record that
// holds `anyColumn`.
std::map<std::string, std::string> RowOf(const std::string& package, const std::string& anyColumn,
                                         const std::string& numIdColumn, const std::string& numId) {
  const auto records = CsvRecords(package);
  const std::vector<std::string>* header = nullptr;
  for (const auto& record : records) {
    if (std::find(record.begin(), record.end(), anyColumn) != record.end()) header = &record;
  }
  std::map<std::string, std::string> row;
  if (header == nullptr) return row;
  const auto idColumn = std::find(header->begin(), header->end(), numIdColumn) - header->begin();
  for (const auto& record : records) {
    if (&record == header || record.size() != header->size() || record[idColumn] != numId) continue;
    for (std::size_t i = 0; i < header->size(); ++i) row[text::GbkToUtf8((*header)[i])] = text::GbkToUtf8(record[i]);
  }
  return row;
}

class CliSaleRunTest : public pelgrane::testing::CliFixture {
 protected:
  void SetUp() override {
    world_ = std::make_unique<world::TestWorld>(std::string());
    world::AddSaleAnswers(*world_, std::string(PELGRANE_FIXTURES) + "/sale", kArchiveSecret);
    const std::string host = world_->HttpHost();
    WriteDeployment(*world_, world::SaleWorldPaths::itemPath,
                    "openToolsHost=" + host + "\ncategoryLookupHost=" + host + "\nmakerServiceHost=" + host + "\n",
                    "[maker]\narchiveSecret=" + std::string(kArchiveSecret) + "\n");
    WriteCredentials();
  }

  std::string Run(const std::vector<std::string>& ids, int format, const std::string& csv,
                  const std::string& rulesFile = "") {
    std::string list;
    for (const std::string& id : ids) {
      list += "item" + id + "||" + id + "||1.00||http://" + world_->HttpHost() + "/item.htm?id=" + id + "\r\n";
    }
    const fs::path listFile = root_ / (csv + ".txt");
    std::ofstream(listFile, std::ios::binary) << list;
    CliArguments arguments = Arguments();
    arguments.listFile = listFile.string();
    arguments.out = (root_ / csv).string();
    arguments.formatVersion = format;
    arguments.rules = rulesFile;
    EXPECT_EQ(RunSession(arguments), kExitDone);
    return ReadFile(root_ / csv);
  }

  int RequestsTo(const std::string& path) {
    int count = 0;
    for (const auto& request : world_->Requests()) count += request.target.rfind(path, 0) == 0;
    return count;
  }

  std::unique_ptr<world::TestWorld> world_;
};

TEST_F(CliSaleRunTest, ClothingAndFoodItemsFillTheSaleAndAttributeFields) {
  const std::string package = Run({"501", "502"}, 5, "sale5.csv");

  // Tmall clothing: SKU map (last SKU first, the negative pair gone), standard, alias and custom
  // sale values, attributes by value, under a parent, riding on the brand, and user input.
  auto clothing = RowOf(package, "cateProps", "num_id", "501");
  ASSERT_FALSE(clothing.empty()) << package;
  EXPECT_EQ(clothing["title"], "Pelgrane 纯棉T恤 男款");
  EXPECT_EQ(clothing["skuProps"],
            "119.00:12::1627207:3232483;5919063:6536025;109.00:0::1627207:28341;20509:28316;"
            "99.00:5::1627207:28320;20509:28314;");
  const std::regex clothingCateProps(
      "1627207:28320;1627207:28341;1627207:3232483;20509:28314;20509:28316;5919063:6536025;"
      "20000:3255561;20021:3323086;20608:3267959;122216507:44597;1627207:28341;122216348:573570674;"
      "(999[0-9]{5}):573570674;");
  std::smatch made;
  ASSERT_TRUE(std::regex_match(clothing["cateProps"], made, clothingCateProps)) << clothing["cateProps"];
  EXPECT_EQ(clothing["inputPids"], made[1].str() + ",122216348,20000,");
  EXPECT_EQ(clothing["inputValues"], "夏季,七分袖,Pelgrane;型号;T100,");
  EXPECT_EQ(clothing["propAlias"],
            "1627207:28341:夜空黑;1627207:3232483:雾霾蓝''限定'';20509:28316:L(175/96A);1627207:28341:夜空黑;");
  EXPECT_EQ(clothing["input_custom_cpv"], "5919063:6536025:官方标配;");
  EXPECT_EQ(clothing["foodparame"], "");

  // Taobao food: stock per SKU from the stock document, the food-safety block, 重量(g) as 净含量.
  auto food = RowOf(package, "cateProps", "num_id", "502");
  ASSERT_FALSE(food.empty()) << package;
  EXPECT_EQ(food["title"], "山野 香辣花生 500g");
  EXPECT_EQ(food["skuProps"], "26.00:20::122216431:3226293;25.00:10::122216431:3226292;");
  EXPECT_EQ(food["cateProps"],
            "122216431:3226292;122216431:3226293;20000:118093;31600:3266779;148242406:573570674;"
            "122216431:3226292;122216431:3226293;");
  EXPECT_EQ(food["inputPids"], "148242406,20000,");
  EXPECT_EQ(food["inputValues"], "500,山野;系列;香辣系列,");
  EXPECT_EQ(food["propAlias"], "122216431:3226293:麻辣味;122216431:3226293:麻辣味;");
  EXPECT_EQ(food["input_custom_cpv"], "");
  EXPECT_EQ(food["foodparame"],
            "contact:0571-88886666;design_code:GB/T 22165;factory:杭州山野食品有限公司;"
            "factory_site:浙江省杭州市西湖区;food_additive:无;mix:花生;period:180;plan_storage:阴凉干燥处，;"
            "prd_license_no:SC11233010600123;product_date_end:2016-03-01;product_date_start:2016-01-05;"
            "stock_date_end:2016-03-09;stock_date_start:2016-03-02;supplier:杭州山野食品有限公司;");

  // The cache: the property tool's answer for the clothing category, the lookup service's text
  // (as UTF-8) for the food category, after the archive had nothing and before the report.
  const std::string fixtures = std::string(PELGRANE_FIXTURES) + "/sale/";
  EXPECT_EQ(ReadFile(home_ / "options" / "50000671.txt"), ReadFile(fixtures + "props/50000671.json"));
  EXPECT_EQ(ReadFile(home_ / "options" / "50008055.txt"), text::GbkToUtf8(ReadFile(fixtures + "lookup/50008055.txt")));
  EXPECT_EQ(RequestsTo("/pkvw_api/down.php?un="), 1);
  EXPECT_EQ(RequestsTo("/cat2.aspx?cid=50008055"), 1);
  EXPECT_EQ(RequestsTo("/pkvw_api/mem.php?id=502&cid=50008055"), 1);
  EXPECT_EQ(RequestsTo("/pkvw_api/mem.php"), 1);

  // A second run takes both categories from the cache.
  world_->ClearRequests();
  Run({"501", "502"}, 5, "again.csv");
  EXPECT_EQ(RequestsTo("/apitools/"), 0);
  EXPECT_EQ(RequestsTo("/cat2.aspx"), 0);
}

TEST_F(CliSaleRunTest, WorkersNeedingOneCategoryFetchItOnce) {
  // Five workers take these at once; the category data are fetched under engineLock, so the
  // workers after the first find the fresh cache file.
  const std::string package = Run({"501", "501", "501", "501", "501"}, 5, "same.csv");
  EXPECT_EQ(RequestsTo("/apitools/ajax_props.do?act=props&cid=50000671"), 1);
  EXPECT_EQ(RequestsTo("/sale/item.htm"), 5);
  EXPECT_EQ(RowOf(package, "cateProps", "num_id", "501")["skuProps"],
            "119.00:12::1627207:3232483;5919063:6536025;109.00:0::1627207:28341;20509:28316;"
            "99.00:5::1627207:28320;20509:28314;");
}

TEST_F(CliSaleRunTest, TmallCustomValuesBecomeStandardIn4x) {
  fs::create_directories(home_ / "options");
  std::ofstream(home_ / "options" / "options.ini", std::ios::binary) << "[DL_PIC]\r\nzdyzbb=1\r\n[SAVE]\r\ntype=4\r\n";
  const std::string package = Run({"503"}, 4, "sale4.csv");
  auto dress = RowOf(package, G("宝贝属性"), G("数字ID"), "503");
  ASSERT_FALSE(dress.empty()) << package;
  // Tmall's colour id 1627975 became 1627207; the custom colour and size took the category's
  // first standard values, in the aliases, the properties and the SKU list alike.
  EXPECT_EQ(dress["宝贝属性"],
            "1627207:28320;1627207:28341;20509:28314;20509:28314;20000:573570674;122276111:3267776;");
  EXPECT_EQ(dress["销售属性组合"], "189.00:4::1627207:28341;20509:28314;199.00:3::1627207:28320;20509:28314;");
  EXPECT_EQ(dress["销售属性别名"], "1627207:28320:雾霾蓝;1627207:28341:夜空黑;20509:28314:均码;;");
  EXPECT_EQ(dress["用户输入ID串"], "20000,");
  EXPECT_EQ(dress["用户输入名-值对"], "Pelgrane,");
  EXPECT_EQ(ReadFile(home_ / "options" / "50000697.txt"),
            ReadFile(std::string(PELGRANE_FIXTURES) + "/sale/props/50000697.json"));
}

// The listing rules on the way into both layouts: prices and SKU prices by one rule, stock,
// title, words, the package columns; every change listed and matching the row, and --check
// with the same rules finds the package clean and nothing left to warn about.
TEST_F(CliSaleRunTest, ListingRulesChangeBothLayoutsAndListEveryChange) {
  const fs::path rules = root_ / "rules.ini";
  std::ofstream(rules, std::ios::binary) << "[price]\nmultiply=abc\n";
  CliArguments refused = Arguments();
  refused.addresses = {"http://" + world_->HttpHost() + "/item.htm?id=501"};
  refused.rules = rules.string();
  EXPECT_EQ(RunSession(refused), kExitUsage);
  EXPECT_NE(Captured(err_).find("第 2 行 [price] multiply"), std::string::npos) << Captured(err_);
  EXPECT_EQ(RequestsTo("/sale/item.htm"), 0) << "refused before anything is fetched";

  std::ofstream(root_ / "words.txt", std::ios::binary) << "男款\r\n香辣\r\n";
  std::ofstream(rules, std::ios::binary)
      << "\xEF\xBB\xBF[price]\r\nmultiply=1.5 ; markup\r\nround=0.9\r\n[title]\r\nprefix=【包邮】\r\n"
         "replace1=纯棉=>全棉\r\nmaxBytes=30\r\n[words]\r\nfile=words.txt\r\n[stock]\r\ncap=10\r\n"
         "[package]\r\npostage_id=555\r\nseller_cids=,7,\r\n";
  const std::string package = Run({"501", "502"}, 5, "rules5.csv", rules.string());
  auto clothing = RowOf(package, "cateProps", "num_id", "501");
  auto food = RowOf(package, "cateProps", "num_id", "502");
  ASSERT_FALSE(clothing.empty() || food.empty()) << package;
  EXPECT_EQ(clothing["title"], "【包邮】Pelgrane 全棉T恤 ");
  EXPECT_EQ(food["title"], "【包邮】山野 花生 500g");
  EXPECT_EQ(clothing["skuProps"],
            "178.90:10::1627207:3232483;5919063:6536025;163.90:0::1627207:28341;20509:28316;"
            "148.90:5::1627207:28320;20509:28314;");
  EXPECT_EQ(food["skuProps"], "39.90:10::122216431:3226293;37.90:10::122216431:3226292;");
  for (auto* row : {&clothing, &food}) {
    EXPECT_EQ((*row)["postage_id"], "555");
    EXPECT_EQ((*row)["seller_cids"], ",7,");
  }
  const std::string summary = Captured(err_);
  EXPECT_NE(summary.find("listing rules: 2 items changed, 2 forbidden words found"), std::string::npos) << summary;

  // Each change's "after" is what the row holds.
  const std::string changes = ReadFile(root_ / "rules5.csv.changes.txt");
  ASSERT_EQ(changes.rfind("\xEF\xBB\xBF", 0), 0u) << changes;
  const std::map<std::string, std::string> columns = {{"宝贝名称", "title"},
                                                      {"宝贝价格", "price"},
                                                      {"宝贝数量", "num"},
                                                      {"邮费模版ID", "postage_id"},
                                                      {"店铺类目", "seller_cids"}};
  std::map<std::string, int> lines;
  std::istringstream in(changes.substr(3));
  for (std::string line; std::getline(in, line);) {
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    const std::size_t tab = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab + 1);
    const std::string id = line.substr(0, tab);
    const std::string field = line.substr(tab + 1, tab2 - tab - 1);
    const std::string change = line.substr(tab2 + 1);
    ++lines[id + " " + field];
    const auto column = columns.find(field);
    if (column == columns.end() || change.rfind("违禁词", 0) == 0) continue;
    const std::string after = change.substr(change.find(" → ") + std::string(" → ").size());
    EXPECT_EQ(after, (id == "501" ? clothing : food)[column->second]) << line;
  }
  for (const char* expected : {"501 宝贝名称", "501 宝贝价格", "501 销售属性组合", "501 邮费模版ID", "501 店铺类目",
                               "502 宝贝名称", "502 销售属性组合"}) {
    EXPECT_GE(lines[expected], 1) << expected << "\n" << changes;
  }
  EXPECT_EQ(lines["501 宝贝名称"], 2) << "the change and the word removed";

  std::FILE* out = std::tmpfile();
  EXPECT_EQ(RunPackageCheckWithRules((root_ / "rules5.csv").string(), home_.string(), rules.string(), out, err_),
            kExitDone);
  const std::string checked = Captured(out);
  std::fclose(out);
  EXPECT_NE(checked.find(": clean (5.x layout, 2 item rows"), std::string::npos) << checked;
  EXPECT_EQ(checked.find("warning"), std::string::npos) << checked;

  // 4.x: the same rules in its own columns.
  const std::string package4 = Run({"503"}, 4, "rules4.csv", rules.string());
  auto dress = RowOf(package4, G("宝贝属性"), G("数字ID"), "503");
  ASSERT_FALSE(dress.empty()) << package4;
  EXPECT_EQ(dress["邮费模版ID"], "555");
  EXPECT_EQ(dress["店铺类目"], ",7,");
  EXPECT_EQ(dress["宝贝名称"].rfind("【包邮】", 0), 0u) << dress["宝贝名称"];
  EXPECT_NE(ReadFile(root_ / "rules4.csv.changes.txt").find("503\t销售属性组合\t价格 "), std::string::npos);
}

}  // namespace
}  // namespace pelgrane::cli
