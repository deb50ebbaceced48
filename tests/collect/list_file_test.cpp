#include "collect/list_file.h"

#include <gtest/gtest.h>

#include "app/whole_file.h"
#include "job_list_test_support.h"
#include "platform/utf8_path.h"

namespace pelgrane::collect {
namespace {

using joblist_testing::G;
using joblist_testing::TempFolder;

TEST(ListFile, ParsesOnlyLinesWithFourFields) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<JobRow> rows;
  };
  const std::string fullWidthBlank = "\xA1\xA1";
  const Case cases[] = {
      {"field order title, id, price, address", "A||123||9.90||B\r\n", {{"A", "9.90", "B", "123"}}},
      {"three fields skipped", "A||123||B\r\nC||1||2\r\n", {}},
      // A title is the only field that can hold "||": the last three separators split the line.
      {"extra separators belong to the title", "A||1||2||3||4\r\n", {{"A||1", "3", "4", "2"}}},
      {"empty fields kept, nothing trimmed",
       " A ||||||\r\n" + fullWidthBlank + "x||1|| 2 ||y",
       {{" A ", "", "", ""}, {fullWidthBlank + "x", " 2 ", "y", "1"}}},
      {"LF line ends and blank lines", "A||1||2||3\n\nB||4||5||6\n", {{"A", "2", "3", "1"}, {"B", "5", "6", "4"}}},
      // With CR LF line ends, a bare LF or CR is part of a field.
      {"bare LF inside a title of a CR LF file",
       "\n  A\n||7||1.00||u\r\nB||8||2||v\r\n",
       {{"\n  A\n", "1.00", "u", "7"}, {"B", "2", "v", "8"}}},
      {"mixed line ends: only CR LF ends a line",
       "A||1||2||3\nB\r\nC||4||5||6\r\n",
       {{"A", "2", "3\nB", "1"}, {"C", "5", "6", "4"}}},
      {"lines without a separator start the next title", "\r\nA\r\n||1||2||3\r\n", {{"\r\nA\r\n", "2", "3", "1"}}},
      {"a skipped line does not start a title", "x||y\r\nA||1||2||3\r\n", {{"A", "2", "3", "1"}}},
      {"a cut-off character before the separator", "A\xD5||1||2||3\r\n", {{"A\xD5", "2", "3", "1"}}},
      // "\x81|" is one character whose second byte is '|': no separator starts inside it.
      {"separator not inside a double-byte character", "\x81|||1||2||3\r\n", {{"\x81|", "2", "3", "1"}}},
      // An id is decimal digits (blanks around them kept as found); an empty one stays, as
      // the run drops such rows; any other id skips the line.
      {"ids that are not digits skipped",
       "A||12a||1||x\r\nB||1\rCookie: c=1||1||x\r\nC|| 7 ||1||x\r\nD||-3||1||x\r\n",
       {{"C", "1", "x", " 7 "}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseListText(c.text), c.rows) << c.name;
}

TEST(ListFile, ExportThenImportRestoresTheRows) {
  TempFolder folder;
  const auto file = folder.path() / "list.txt";
  const std::vector<JobRow> rows = {
      {G("  　开头有空格的宝贝"), "9.90", "http://item.example/item.htm?id=1", "1"},
      {G("第二个"), "", "http://item.example/item.htm?id=2", "2"},
      {G("三 "), "128.00", "https://detail.example/item.htm?id=3 ", "3"},
  };
  JobList list;
  for (const JobRow& row : rows) list.AppendRow(row);

  const ListFileOutcome exported = ExportList(list, file);
  EXPECT_TRUE(exported.done);
  EXPECT_EQ(exported.notice, (app::Notice{"", G("宝贝列表已经成功导出！")}));
  // The blanks at the ends of the whole text go; the last line keeps its line end and
  // the blank before it.
  EXPECT_EQ(app::ReadWholeFile(file), G("开头有空格的宝贝||1||9.90||http://item.example/item.htm?id=1\r\n"
                                        "第二个||2||||http://item.example/item.htm?id=2\r\n"
                                        "三 ||3||128.00||https://detail.example/item.htm?id=3 \r\n"));

  JobList imported;
  imported.AppendRow({"old", "", "", "0"});
  const ListFileOutcome outcome = ImportList(imported, file);
  EXPECT_TRUE(outcome.done);
  EXPECT_EQ(outcome.notice, (app::Notice{G("温馨提示："), G("已经成功导入宝贝列表！")}));
  std::vector<JobRow> expected = rows;
  expected[0].title = G("开头有空格的宝贝");
  EXPECT_EQ(imported.Rows(), expected);
}

TEST(ListFile, ExportedHostileTitlesImportBackUnchanged) {
  // Titles are a page's whole title text: line breaks, separators, cut-off characters and
  // characters whose second byte is "|" all occur. Each goes between two ordinary rows.
  const std::vector<std::string> titles = {
      "\n  " + G("夏季连衣裙") + "\n",
      "\r\n  " + G("夏季连衣裙") + "\r\n",
      "line1\r\n\r\nline3",
      "\r\n",
      "a\rb\r",
      "",
      G("半个字") + "\xD5",
      "\xD5",
      "a||b",
      "a||1||2||3",
      "|a|",
      "||",
      "\x81|",
      "\x81|\x81|x\x81|",
      "x" + G("　"),
  };
  TempFolder folder;
  const auto file = folder.path() / "hostile.txt";
  for (const std::string& title : titles) {
    SCOPED_TRACE(::testing::PrintToString(title));
    const std::vector<JobRow> rows = {
        {G("前"), "1.00", "http://item.example/item.htm?id=1", "1"},
        {title, "9.90", "https://item.example/item.htm?id=22", "22"},
        {G("后"), "", "http://item.example/item.htm?id=333", "333"},
    };
    JobList list;
    for (const JobRow& row : rows) list.AppendRow(row);
    ASSERT_TRUE(ExportList(list, file).done);
    JobList imported;
    ASSERT_TRUE(ImportList(imported, file).done);
    EXPECT_EQ(imported.Rows(), rows);
  }
}

TEST(ListFile, ImportWithoutUsableLinesEmptiesTheListAndStillSucceeds) {
  TempFolder folder;
  const auto file = folder.path() / "three-fields.txt";
  ASSERT_TRUE(app::WriteWholeFile(file, "A||1||B\r\nC||2||D\r\n"));
  JobList list;
  list.AppendRow({"old", "", "", "0"});
  const ListFileOutcome outcome = ImportList(list, file);
  EXPECT_TRUE(outcome.done);
  EXPECT_EQ(outcome.notice, (app::Notice{G("温馨提示："), G("已经成功导入宝贝列表！")}));
  EXPECT_EQ(list.RowCount(), 0u);
}

TEST(ListFile, UnreadableFileLeavesTheListIntact) {
  TempFolder folder;
  for (const auto& file : {folder.path() / "missing.txt", folder.path()}) {
    SCOPED_TRACE(file.string());
    JobList list;
    list.AppendRow({"kept", "", "", "7"});
    const ListFileOutcome outcome = ImportList(list, file);
    EXPECT_FALSE(outcome.done);
    ASSERT_TRUE(outcome.notice.has_value());
    EXPECT_NE(outcome.notice->text.find(G(platform::Utf8FromPath(file))), std::string::npos) << outcome.notice->text;
    EXPECT_EQ(list.RowCount(), 1u);
    EXPECT_EQ(list.Cell(0, JobColumn::Title), "kept");
  }
}

TEST(ListFile, ExportOfAnEmptyListWritesNothing) {
  TempFolder folder;
  const auto file = folder.path() / "empty.txt";
  JobList list;
  const ListFileOutcome outcome = ExportList(list, file);
  EXPECT_FALSE(outcome.done);
  EXPECT_FALSE(outcome.notice.has_value());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ListFile, ExportThatCannotWriteSaysSo) {
  TempFolder folder;
  const auto file = folder.path() / "no-such-folder" / "list.txt";
  JobList list;
  list.AppendRow({"A", "", "B", "1"});
  const ListFileOutcome outcome = ExportList(list, file);
  EXPECT_FALSE(outcome.done);
  ASSERT_TRUE(outcome.notice.has_value());
  EXPECT_NE(outcome.notice->text.find(G(platform::Utf8FromPath(file))), std::string::npos) << outcome.notice->text;
  EXPECT_NE(outcome.notice->text, G("宝贝列表已经成功导出！"));
}

}  // namespace
}  // namespace pelgrane::collect
