// What the completion report says: the totals, and in plain words a package that was not
// written (with its path, the reason and what to do) or written with a warning.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/completion_report_text.h"
#include "text/charset.h"

namespace pelgrane::engine {
namespace {

// The report's texts are GBK and the expected literals UTF-8, so comparisons are made after this
// conversion.
std::string U(const std::string& gbk) { return text::GbkToUtf8(gbk); }

TEST(CompletionReportText, SaysWhetherThePackageWasWritten) {
  const struct {
    const char* name;
    // The reports below are filled by position, so a field inserted into or moved within RunReport
    // shifts the values. The fifth value says whether the package was written; the two strings
    // after the path are the write failure and the failed flush to disk.
    RunReport report;
    std::string title;
    std::string caption;
    std::vector<std::string> inNote;  // empty: no note
  } cases[] = {
      {"written",
       RunReport{5, 3, 2, "/p/", true, "/p/a.csv", "", "", {}, {}, {}, 0, 0, {}},
       "复制完成！",
       "复制已经完成：",
       {}},
      {"not written",
       RunReport{5, 3, 2, "/p/", false, "/p/a.csv", "No space left on device", "", {}, {}, {}, 0, 0, {}},
       "数据包没有写成！",
       "数据包没有写成，下载的宝贝仍留在列表中：",
       {"没有写成", "/p/a.csv", "No space left on device", "仍留在列表中", "生成数据包"}},
      {"written, folder not flushed",
       RunReport{2, 2, 0, "/p/", true, "/p/a.csv", "", "Input/output error", {}, {}, {}, 0, 0, {}},
       "复制完成！",
       "复制已经完成，但数据包未能同步到磁盘：",
       {"已写好", "/p/a.csv", "Input/output error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CompletionReportText text = CompletionReportTextOf(c.report);
    EXPECT_EQ(U(text.title), c.title);
    EXPECT_EQ(U(text.caption), c.caption);
    EXPECT_EQ(U(text.total), "下载总数： " + std::to_string(c.report.totalJobs));
    EXPECT_EQ(U(text.succeeded), "成功下载： " + std::to_string(c.report.succeeded));
    EXPECT_EQ(U(text.failed), "下载失败： " + std::to_string(c.report.failed));
    // Checks both directions: a case without expected fragments must give no note at all, and a
    // case with fragments must give one.
    EXPECT_EQ(text.note.empty(), c.inNote.empty()) << U(text.note);
    // Fragments are searched for instead of the full wording, so the sentence around the path,
    // reason and advice may change.
    for (const std::string& part : c.inNote) EXPECT_NE(U(text.note).find(part), std::string::npos) << part;
    EXPECT_EQ(text.rules, "") << "no listing rules, no line about them";
  }
}

TEST(CompletionReportText, CountsWhatTheListingRulesChanged) {
  // What switches the rules line on is the non-null rules pointer, even though it holds default
  // ListingRules; the table above passes a null one and expects no line. The 3 and 7 after it
  // reappear in the text as changed items and forbidden words found.
  RunReport report{5,
                   5,
                   0,
                   "/p/",
                   true,
                   "/p/a.csv",
                   "",
                   "",
                   {},
                   {},
                   std::make_shared<const rules::RecordRules>(rules::ListingRules{}),
                   3,
                   7,
                   "/p/a.csv.changes.txt"};
  EXPECT_EQ(U(CompletionReportTextOf(report).rules), "修改规则：改动了3个宝贝，发现违禁词7处");
}

}  // namespace
}  // namespace pelgrane::engine
