// rules.ini: the issue's own example file read as written (a byte-order mark, comments after
// values), malformed values refused with their key and line, the words file beside it, the
// shipped word list, and the window's values written back without touching other lines.
#include <gtest/gtest.h>

#include <fstream>

#include "rules/default_forbidden_words.h"
#include "rules/rules_file.h"
#include "rules/run_rules.h"
#include "support/temp_folder.h"

namespace pelgrane::rules {
namespace {

using pelgrane::testing::G;
using pelgrane::testing::ReadFile;
using pelgrane::testing::TempFolder;

// Holds the awkward forms on purpose: a byte-order mark before the first section, CRLF ends,
// comments after values, replace2 ahead of replace1, and a key with nothing after its equals sign.
constexpr const char* kExample =
    "\xEF\xBB\xBF[price]\r\n"
    "multiply=1.30      ; new = old × multiply + add\r\n"
    "add=5\r\n"
    "round=0.9\r\n"
    "minimum=1          ; never below\r\n"
    "[title]\r\n"
    "prefix=【包邮】\r\n"
    "replace2=新款=>2025新款\r\n"
    "replace1=旧款=>新款 ; in order of N\r\n"
    "maxBytes=60\r\n"
    "[words]\r\n"
    "file=words.txt\r\n"
    "action=report\r\n"
    "[stock]\r\n"
    "set=\r\n"
    "cap=200\r\n"
    "[package]\r\n"
    "postage_id=9876\r\n"
    "seller_cids=,12,34,\r\n";

TEST(RulesFileTest, ExampleFileReadsAsWritten) {
  TempFolder folder;
  // Has to exist before ParseRules runs, which looks for the file named under [words] in the
  // folder it is given. The mark, the comment, the blank line and the spaces around the second
  // word must all vanish, leaving two words.
  std::ofstream(folder.path() / "words.txt", std::ios::binary) << "\xEF\xBB\xBF# comment\r\n最佳\r\n\r\n 第一 \r\n";
  const RulesLoad load = ParseRules(kExample, folder.path(), "rules.ini");
  ASSERT_EQ(load.error, "");
  const ListingRules& rules = load.rules;
  // Held in millionths: 1.30 becomes 1,300,000. The amounts below are in cents, so add=5 becomes
  // 500 and minimum=1 becomes 100.
  EXPECT_EQ(rules.price.multiplyUnits, 1'300'000);
  EXPECT_EQ(rules.price.addCents, 500);
  EXPECT_EQ(rules.price.rounding, PriceRounding::EndingNine);
  EXPECT_EQ(rules.price.minimumCents, 100);
  EXPECT_EQ(rules.title.prefix, G("【包邮】"));
  // Sorted by the number in the key, not by place in the file. The order matters, since the second
  // replacement works on what the first produced.
  const std::vector<std::pair<std::string, std::string>> replacements = {{G("旧款"), G("新款")},
                                                                         {G("新款"), G("2025新款")}};
  EXPECT_EQ(rules.title.replacements, replacements);
  EXPECT_EQ(rules.title.maxBytes, 60u);
  EXPECT_EQ(rules.words.words, (std::vector<std::string>{G("最佳"), G("第一")}));
  EXPECT_EQ(rules.words.action, WordAction::Report);
  // An empty value means not set, which differs from a stock of 0.
  EXPECT_FALSE(rules.stock.set);
  EXPECT_EQ(rules.stock.cap, 200);
  EXPECT_EQ(rules.package.postageId, "9876");
  EXPECT_EQ(rules.package.sellerCids, ",12,34,");
}

TEST(RulesFileTest, MalformedValuesAreRefusedWithKeyAndLine) {
  struct Case {
    const char* text;
    const char* named;  // in the message
  };
  // The limits on decimals show here: multiply takes at most six places, so 1.1234567 is refused,
  // and add at most two, so 1.005 is refused rather than rounded.
  const Case cases[] = {
      {"[price]\nmultiply=abc\n", "第 2 行 [price] multiply"},
      {"[price]\nmultiply=-1.3\n", "[price] multiply"},  // would turn the order of prices round
      {"[price]\nmultiply=1.1234567\n", "[price] multiply"},
      {"[price]\nadd=1.005\n", "[price] add"},
      {"\n\n[price]\nround=0.5\n", "第 4 行 [price] round"},
      {"[price]\nminimum=-1\n", "[price] minimum"},
      {"[title]\nreplace1=旧款\n", "[title] replace1"},
      {"[title]\nreplace3==>x\n", "[title] replace3"},
      {"[title]\nprefix=✓\n", "[title] prefix"},  // GBK has no ✓
      {"[title]\nmaxBytes=0\n", "[title] maxBytes"},
      {"[title]\nmaxBytes=6x\n", "[title] maxBytes"},
      {"[words]\naction=delete\n", "[words] action"},
      {"[words]\nfile=missing.txt\n", "[words] file"},
      {"[stock]\nset=-3\n", "[stock] set"},
      {"[stock]\ncap=1.5\n", "[stock] cap"},
      {"[package]\npostage_id=12a\n", "[package] postage_id"},
      {"[package]\nseller_cids=12;34\n", "[package] seller_cids"},
  };
  // Stays empty throughout, so missing.txt is truly absent.
  TempFolder folder;
  for (const Case& c : cases) {
    const RulesLoad load = ParseRules(c.text, folder.path(), "rules.ini");
    EXPECT_NE(load.error.find(std::string("rules.ini ")), std::string::npos) << c.text;
    EXPECT_NE(load.error.find(c.named), std::string::npos) << c.text << " → " << load.error;
  }
  // Empty keys change nothing.
  const RulesLoad empty = ParseRules("[price]\nmultiply=\n[words]\nfile= ; none\n", folder.path(), "rules.ini");
  // The comment is cut off before the value is judged, so "file= ; none" names no file and does
  // not fail as a missing one.
  EXPECT_EQ(empty.error, "");
  EXPECT_TRUE(empty.rules.Empty());
}

TEST(RulesFileTest, WindowValuesAreWrittenBackInPlace) {
  // Covers three situations for the writer: a key already there, a list that gets shorter, and a
  // section that does not exist yet. The first comment line and [other] are there to be left
  // alone.
  const std::string before =
      "; my rules\r\n[price]\r\nmultiply=1.5 ; "
      "markup\r\n[title]\r\nreplace1=a=>b\r\nreplace2=c=>d\r\n[other]\r\nx=1\r\n";
  RulesFileValues values = ReadRulesValues(before);
  // The values are the text as typed, not parsed numbers, and come without the comment behind
  // them.
  EXPECT_EQ(values.multiply, "1.5");
  EXPECT_EQ(values.replacements, (std::vector<std::string>{"a=>b", "c=>d"}));
  values.multiply = "2";
  // One replacement fewer than the file has: replace2 is left over and must be emptied, or the old
  // c=>d would stay in force.
  values.replacements = {"e=>f"};
  values.stockCap = "50";
  const std::string after = WriteRulesValues(before, values);
  // A changed line is rewritten whole, so the comment after multiply goes with the old value. The
  // missing [stock] section is added at the end, and values that are empty and had no line get
  // none.
  EXPECT_EQ(after,
            "; my rules\r\n[price]\r\nmultiply=2\r\n[title]\r\nreplace1=e=>f\r\nreplace2=\r\n[other]\r\nx=1\r\n"
            "[stock]\r\ncap=50\r\n");
  // The emptied replace2 reads back as no replacement at all, so the list again has one entry.
  EXPECT_EQ(ReadRulesValues(after), values);
}

TEST(RulesFileTest, ShippedWordListIsWrittenOnceAndLoads) {
  TempFolder folder;
  ASSERT_TRUE(EnsureForbiddenWordsFile(folder.path()));
  const std::filesystem::path file = folder.path() / kForbiddenWordsFileName;
  EXPECT_EQ(ReadFile(file), DefaultForbiddenWordsText());
  std::ofstream(file, std::ios::binary) << "自己的词\r\n";  // the user's own list stays
  // Finding a file already there counts as success, and its content is not touched.
  ASSERT_TRUE(EnsureForbiddenWordsFile(folder.path()));
  EXPECT_EQ(ReadFile(file), "自己的词\r\n");

  // Under a second name, because the usual file now holds the user's word. The rules file below
  // then points to this copy, which also takes the shipped text through the same loading as a
  // user's list.
  std::ofstream(folder.path() / "default.txt", std::ios::binary) << DefaultForbiddenWordsText();
  std::ofstream(folder.path() / kRulesFileName, std::ios::binary) << "[words]\nfile=default.txt\n";
  const RunRulesLoad load = LoadRunRules(folder.path());
  ASSERT_EQ(load.error, "");
  ASSERT_TRUE(load.rules);
  // Refers into the rules that load holds, so load has to outlive it.
  const std::vector<std::string>& words = load.rules->Rules().words.words;
  for (const char* term : {"国家级", "最高级", "最佳", "第一", "唯一", "顶级", "极品", "全网最低", "史无前例"}) {
    EXPECT_NE(std::find(words.begin(), words.end(), G(term)), words.end()) << term;
  }
}

TEST(RulesFileTest, MissingFiles) {
  TempFolder folder;
  // The absent default file is no error, but rules stays empty, so callers have to test it before
  // use.
  const RunRulesLoad none = LoadRunRules(folder.path());  // no rules.ini: no rules
  EXPECT_EQ(none.error, "");
  EXPECT_FALSE(none.rules);
  const RunRulesLoad given = LoadRunRules(folder.path(), folder.path() / "gone.ini");  // a named one must be there
  EXPECT_NE(given.error.find("gone.ini"), std::string::npos);
}

}  // namespace
}  // namespace pelgrane::rules
