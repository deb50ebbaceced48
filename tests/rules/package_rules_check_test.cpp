// The check of a written package against the rules: titles over the limit and forbidden words
// left are warned about, in both layouts, with their row and column; a package made under the
// same rules has none.
#include <gtest/gtest.h>

#include "package/package_writer.h"
#include "package/render_row.h"
#include "rules/package_rules_check.h"
#include "support/temp_folder.h"

namespace pelgrane::rules {
namespace {

using pelgrane::testing::G;
using pelgrane::testing::TempFolder;

ListingRules WordsAndLimit() {
  ListingRules rules;
  rules.title.maxBytes = 10;
  rules.words.words = {G("最佳")};
  return rules;
}

package::ItemRecord Item(const std::string& id, const std::string& title, const std::string& description) {
  package::ItemRecord record;
  record.num_id = id;
  record.title = G(title);
  record.description = G(description);
  return record;
}

TEST(PackageRulesCheckTest, WarnsAboutWhatTheRulesWouldChange) {
  TempFolder folder;
  for (int format : {4, 5}) {
    const std::string rows =
        package::RenderRow(Item("1", "短标题", "<p>好</p>"), format, "detail.test") +
        package::RenderRow(Item("2", "一个很长很长的标题", "<img src=\"最佳.jpg\">最佳"), format, "detail.test");
    const std::filesystem::path file = folder.path() / ("p" + std::to_string(format) + ".csv");
    ASSERT_TRUE(package::WritePackageFile(rows, format, file).written);

    const RecordRules rules(WordsAndLimit());
    const std::vector<RuleWarning> warnings = CheckPackageRules(file, rules);
    ASSERT_EQ(warnings.size(), 2u) << format;
    const std::size_t row = format == 4 ? 3 : 5;  // header records counted
    EXPECT_EQ(warnings[0].kind, RuleWarningKind::TitleTooLong);
    EXPECT_EQ(RuleWarningText(warnings[0]), "row " + std::to_string(row) + ", column 1 (" +
                                                (format == 4 ? "宝贝名称" : "title") +
                                                "): title of 18 GBK bytes, over the limit of 10");
    EXPECT_EQ(warnings[1].kind, RuleWarningKind::ForbiddenWords);
    EXPECT_EQ(warnings[1].column, format == 4 ? 25u : 21u);
    EXPECT_EQ(warnings[1].words, "最佳");  // once: the picture address does not count

    // The same items through the rules first: nothing left to warn about.
    std::string cleaned;
    for (package::ItemRecord record :
         {Item("1", "短标题", "<p>好</p>"), Item("2", "一个很长很长的标题", "<img src=\"最佳.jpg\">最佳")}) {
      rules.Apply(record);
      cleaned += package::RenderRow(record, format, "detail.test");
    }
    ASSERT_TRUE(package::WritePackageFile(cleaned, format, file).written);
    EXPECT_TRUE(CheckPackageRules(file, rules).empty()) << format;
  }
}

}  // namespace
}  // namespace pelgrane::rules
