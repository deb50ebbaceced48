#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "package/description_fields.h"
#include "package/description_links.h"
#include "package/package_file.h"
#include "package/package_writer.h"
#include "package/promo_tables.h"
#include "package/render_row.h"
#include "platform/utf8_path.h"
#include "text/charset.h"
#include "text/regex_service.h"
#include "write_package_fixture.h"

namespace pelgrane::package {
namespace {

std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

TEST(RemovePromoTablesTest, Cases) {
  const struct {
    const char* name;
    std::string rows;
    std::string expected;
  } cases[] = {
      {"table removed, text kept", "a<TABLE border=1><tr><td>x</td></tr></TABLE>b", "ab"},
      {"letter case ignored", "a<table>x</Table>b<TaBlE\r\n>y</TABLE>c", "abc"},
      {"nearest closing tag", "<table>1</table>keep<table>2</table>", "keep"},
      {"not a table tag", "<TABLEAU>x</TABLE>", "<TABLEAU>x</TABLE>"},
      // A table left open in one description never takes the following fields or rows with it.
      {"open table stays inside its field", "|*|row1 <table><tr>promo|*|\r\n|*|row2 text</table> tail|*|\r\n",
       "|*|row1 <table><tr>promo|*|\r\n|*|row2 text</table> tail|*|\r\n"},
      {"closed table in a later field still goes", "|*|a <table>open|*|,|*|b<table>x</table>c|*|\r\n",
       "|*|a <table>open|*|,|*|bc|*|\r\n"},
      {"no table", G("描述<p>正文</p>"), G("描述<p>正文</p>")},
  };
  for (const auto& c : cases) EXPECT_EQ(RemovePromoTables(c.rows), c.expected) << c.name;
}

// The one-pass removal against the pattern it stands for, run by the regex service, on texts
// built from the pieces that matter: opening tags in both cases with every kind of follower,
// closing tags, field delimiters (also split), GBK characters whose second byte is '|' or a
// letter, and line breaks.
TEST(RemovePromoTablesTest, SameAsThePatternOnMixedPieces) {
  const text::CompiledRegex pattern = text::RegexCompile(R"(<TABLE[\s>](?:(?!\|\*\|)[\s\S])*?</TABLE>)");
  const std::vector<std::string> pieces = {"<table ",  "<TABLE>",  "<TaBlE\t", "<table\r\n", "<tablex", "<table",
                                           "</table>", "</TABLE>", "</Table",  "|*|",        "|*",      "|",
                                           "*|",       "x",        "\r\n",     "\x81|",      "\xB1T",   "\xA1<",
                                           "<",        ">",        " "};
  std::uint32_t seed = 15;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string rows;
    const int count = 1 + static_cast<int>(next() % 24);
    for (int i = 0; i < count; ++i) rows += pieces[next() % pieces.size()];
    ASSERT_EQ(RemovePromoTables(rows), text::RegexReplaceAll(pattern, rows, "")) << rows;
  }
}

TEST(ProcessDescriptionLinksTest, RemovingLinksKeepsTheirText) {
  EXPECT_EQ(ProcessDescriptionLinks("x<a href=\"\"http://s/1\"\" target=\"\"_blank\"\">Buy</a>y", true, ""),
            "x"
            "Buy"
            "y");
  EXPECT_EQ(ProcessDescriptionLinks("<A HREF=\"\"u\"\">" + G("购买") + "</A>", true, ""), G("购买"));
}

TEST(ProcessDescriptionLinksTest, ReplacingKeepsTheAnchorAndTakesTheLinkLiterally) {
  EXPECT_EQ(ProcessDescriptionLinks("<a href=\"\"http://s/1\"\">Buy</a>", false, "X"), "<a href=\"\"X\"\">Buy</a>");
  EXPECT_EQ(ProcessDescriptionLinks("<a HREF=\"\"a\"\">1</a><a href=\"\"b\"\">2</a>", false, "http://r/?q=$1&x=\\0"),
            "<a href=\"\"http://r/?q=$1&x=\\0\"\">1</a><a href=\"\"http://r/?q=$1&x=\\0\"\">2</a>");
  // A quote in the typed link is escaped like any content, so the description stays one field;
  // an unclosed anchor never reaches into the next field.
  EXPECT_EQ(ProcessDescriptionLinks("|*|<a href=\"\"u\"\">1</a>|*|", false, "x\"y"),
            "|*|<a href=\"\"x\"\"y\"\">1</a>|*|");
  EXPECT_EQ(ProcessDescriptionLinks("|*|<a x|*|,|*|y>z|*|", true, ""), "|*|<a x|*|,|*|y>z|*|");
  // A plain quoted attribute (not inside a package row) is not touched.
  EXPECT_EQ(ProcessDescriptionLinks("<a href=\"u\">1</a>", false, "X"), "<a href=\"u\">1</a>");
}

// Both link treatments against the patterns they stand for, on texts built from the pieces
// that matter (tags in both cases, doubled and single quotes, field delimiters, GBK bytes).
TEST(ProcessDescriptionLinksTest, SameAsThePatternsOnMixedPieces) {
  const text::CompiledRegex tags = text::RegexCompile(R"(<a((?:(?!\|\*\|).)+?)>|</a>)");
  const text::CompiledRegex href = text::RegexCompile(R"re(href=""((?:(?!\|\*\|)[\s\S])*?)"")re");
  const std::vector<std::string> pieces = {"<a ",
                                           "<A",
                                           "<a>",
                                           "</a>",
                                           "</A>",
                                           "</a",
                                           "<abbr>",
                                           "href=\"\"",
                                           "HrEf=\"\"",
                                           "href=\"",
                                           "ref=\"\"",
                                           "\"\"",
                                           "\"",
                                           ">",
                                           "<",
                                           "|*|",
                                           "|*",
                                           "|",
                                           "x",
                                           "\r\n",
                                           "\x81|",
                                           "\xB1"
                                           "a",
                                           "="};
  std::uint32_t seed = 16;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string rows;
    const int count = 1 + static_cast<int>(next() % 24);
    for (int i = 0; i < count; ++i) rows += pieces[next() % pieces.size()];
    ASSERT_EQ(ProcessDescriptionLinks(rows, true, ""), text::RegexReplaceAll(tags, rows, "")) << rows;
    ASSERT_EQ(ProcessDescriptionLinks(rows, false, "L"), text::RegexReplaceAll(href, rows, "href=\"\"L\"\"")) << rows;
  }
}

// Rows whose markup stands in their descriptions only, as page items give them, come out of
// the description-field clean-up byte for byte as out of the clean-up over the whole text.
TEST(CleanDescriptionFieldsTest, OrdinaryRowsComeOutAsFromTheWholeTextCleanUp) {
  ItemRecord first;
  first.title = G("连衣裙 夏");
  first.price = "99.00";
  first.num = "5";
  first.num_id = "1";
  first.description =
      "<p>a</p><TABLE border=\"\"0\"\"><tr><td>promo</td></tr></TABLE><a href=\"\"http://s/1\"\">Buy</a>";
  first.wireless_desc = "<wapDesc><table>x</table><a href=\"\"u\"\">w</a></wapDesc>";
  ItemRecord second;  // a table left open stays in its field
  second.title = "t";
  second.num_id = "2";
  second.description = "<table><tr>open";
  ItemRecord third;
  third.title = "u";
  third.num_id = "3";
  third.description = "tail</table><A HREF=\"\"v\"\">x</A>";
  const std::function<std::string(std::string_view)> cleanUps[] = {
      RemovePromoTables,
      [](std::string_view t) { return ProcessDescriptionLinks(t, true, ""); },
      [](std::string_view t) { return ProcessDescriptionLinks(t, false, "http://r/"); },
  };
  for (int version : {4, 5}) {
    const std::string rows = RenderRow(first, version, "d.test") + RenderRow(second, version, "d.test") +
                             RenderRow(third, version, "d.test");
    for (const auto& clean : cleanUps) {
      const std::string cleaned = CleanDescriptionFields(rows, version, clean);
      EXPECT_EQ(cleaned, clean(rows)) << version;
      EXPECT_NE(cleaned, rows) << version;
    }
  }
}

TEST_F(WritePackageTest, WritesTheComposedFileAndLogsItsPlace) {
  const std::filesystem::path path = folder_ / platform::PathFromUtf8("数据包.csv");
  { std::ofstream(path) << "old content that is longer than the new one, to be replaced whole"; }
  const std::string rows = "|*|T|*|,1\r\n";
  ASSERT_TRUE(WritePackage(rows, 4, path, Log()).written);
  EXPECT_EQ(Read(path), ComposePackageFile(rows, 4));
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], G(" 文件写成功！\r\n"));
  EXPECT_EQ(lines_[1], G(" 数据包存放位置" + platform::Utf8FromPath(path) + "\r\n"));
}

TEST_F(WritePackageTest, UnwritablePathIsReportedWithPathAndReason) {
  const std::filesystem::path path = folder_ / "missing-folder" / "a.csv";
  EXPECT_FALSE(WritePackage("|*|T|*|\r\n", 5, path, Log()).written);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(lines_.size(), 1u);
  const std::string line = text::GbkToUtf8(lines_[0]);
  EXPECT_NE(line.find(platform::Utf8FromPath(path)), std::string::npos) << line;
  EXPECT_NE(line.find("No such file or directory"), std::string::npos) << line;
  EXPECT_EQ(line.find("文件写成功"), std::string::npos) << line;

  const PackageWriteOutcome onFolder = WritePackageFile("", 5, folder_);
  EXPECT_FALSE(onFolder.written);
  EXPECT_EQ(onFolder.reason, FolderInTheWayReason());
}

}  // namespace
}  // namespace pelgrane::package
