/*
 * Renders item records into package rows and compares the resulting bytes for the 4.x and 5.x
 * layouts. RenderRow sets quoted fields between |*| placeholders, and ComposePackageFile then puts
 * the header in front and turns the placeholders into quotes. Tests of the final bytes go through
 * both steps and cut the header off again, while tests of the placeholders look at the rendered
 * row itself. The row tests start from the same small record and change the fields they are about.
 * Picture entries are formatted apart from the rows and tested on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/csv_headers.h"
#include "package/package_file.h"
#include "package/picture_entry.h"
#include "package/render_row.h"
#include "text/charset.h"

namespace pelgrane::package {
namespace {

constexpr std::string_view kHost = "detail.tmall.com";

// Adds no quotes of its own: a field that is quoted in the file has to bring them along.
std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += fields[i];
  }
  return out + "\r\n";
}

// What the file holds after the header.
std::string FileRow(const ItemRecord& record, int version) {
  // The row is rendered and composed for the same version, because the header length cut off below
  // depends on it.
  std::string file = ComposePackageFile(RenderRow(record, version, kHost), version);
  return file.substr(version == 4 ? header4.size() : header5.size());
}

ItemRecord TitleAndIdOnly() {
  ItemRecord record;
  record.title = "T";
  record.num_id = "42";
  return record;
}

TEST(RenderRow, MinimalItemIn5xLayout) {
  const std::string q = "\"\"";  // an empty quoted field
  // Built in column order: 28 fields here, then 7, 9, 1, 2 and 3 more, which makes 50. The id 42
  // falls in column 37.
  std::vector<std::string> fields = {"\"T\"", "",  q,   "1", q,   q, "1", "", "0", "",  "7", "0",   "", "",
                                     "",      "0", "0", "1", "0", q, q,   q,  "0", "0", q,   "200", "", "0"};
  fields.insert(fields.end(), 7, q);
  for (const char* f : {"0", "42", "0", "2", "", "1", "0", "0", ""}) fields.push_back(f);
  fields.push_back(q);
  fields.insert(fields.end(), 2, "");
  fields.insert(fields.end(), 3, q);
  // Catches a slip in the expected list itself before it shows up as a confusing row difference.
  ASSERT_EQ(fields.size(), 50u);

  EXPECT_EQ(FileRow(TitleAndIdOnly(), 5), Join(fields));
}

// The id appears three times at the end of this layout: quoted, bare, and inside the link built
// from the host.
TEST(RenderRow, MinimalItemIn4xLayout) {
  // 新旧程度 0, 出售方式 quoted, 放入仓库 0, 橱窗推荐 1, propAlias with its extra ";", the item link.
  const std::string expected =
      "\"T\",,\"\",0,\"\",\"\",\"1\",,0,,7,0,,,,,,0,0,1,0,1,\"\",,\"\",,\"\",,,0,0,\"\",200,,0,"
      "\"\",\"\",\"\",\"\",\"\",\"\",\";\",0,\"42\",42,\"http://detail.tmall.com/item.htm?id=42&\"\r\n";
  EXPECT_EQ(FileRow(TitleAndIdOnly(), 4), expected);
}

TEST(RenderRow, RowsKeepPlaceholdersUntilTheFileIsComposed) {
  ItemRecord record = TitleAndIdOnly();
  record.description = "<a href=\"\"x.htm\"\">go</a>";  // quotes doubled upstream
  std::string row = RenderRow(record, 5, kHost);
  EXPECT_EQ(row.substr(0, 7), "|*|T|*|");
  EXPECT_NE(row.find(",|*|<a href=\"\"x.htm\"\">go</a>|*|,"), std::string::npos);
  // No real quote may stand before the title yet. The quotes in the description cannot match, as
  // none of them is followed by T.
  EXPECT_EQ(row.find('"' + std::string("T")), std::string::npos);
  EXPECT_EQ(row.substr(row.size() - 2), "\r\n");
}

TEST(RenderRow, TitleWithAnEscapedQuoteKeepsItsTwoQuotes) {
  ItemRecord record = TitleAndIdOnly();
  record.title = "A\"\"B";  // the &quot; entity as the item page stage leaves it
  // Seven bytes cover the whole field and its comma: the outer quotes, A, the two inner quotes,
  // and B.
  EXPECT_EQ(FileRow(record, 5).substr(0, 7), "\"A\"\"B\",");
  EXPECT_EQ(FileRow(record, 4).substr(0, 7), "\"A\"\"B\",");
}

TEST(RenderRow, PropAliasAndInputValuesLoseTheirEntities) {
  struct Case {
    int version;
    const char* propAlias;
    const char* inputValues;
    const char* expected;  // the two quoted fields as they appear in the file
  };
  // &quot; turns into two apostrophes, so it cannot end the quoted field, and &lt; and &gt; turn
  // into plain brackets. In the file the input values come first, then an empty quoted field, then
  // propAlias. The 4.x layout adds a semicolon to propAlias even when it is empty: "B;" ends as
  // "B;;", and nothing becomes ";".
  const Case cases[] = {
      {5, "1627207:28320:A&quot;B;", "", "\"\",\"\",\"1627207:28320:A''B;\""},
      {4, "1627207:28320:A&quot;B;", "", "\"\",\"\",\"1627207:28320:A''B;;\""},
      {4, "", "&lt;b&gt;&quot;x&quot;,", "\"<b>''x'',\",\"\",\";\""},
      {5, "1:2:&lt;&gt;;", "&lt;b&gt;&quot;x&quot;,", "\"<b>''x'',\",\"\",\"1:2:<>;\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ItemRecord record = TitleAndIdOnly();
    record.propAlias = c.propAlias;
    record.inputValues = c.inputValues;
    std::string row = FileRow(record, c.version);
    EXPECT_NE(row.find(c.expected), std::string::npos) << row;
  }
}

TEST(RenderRow, OrdinaryContentIsWrittenVerbatim) {
  // Chinese text, doubled quotes in descriptions, picture entries: nothing is escaped, so
  // the file is the rows with each placeholder turned into one quote.
  ItemRecord record = TitleAndIdOnly();
  record.title = text::Utf8ToGbk("夏季新款 \"\"纯棉\"\" T恤");
  record.location_state = text::Utf8ToGbk("浙江");
  record.description = text::Utf8ToGbk("<p style=\"\"color:red\"\">包邮</p>\r\n<img src=\"\"C:\\pkg\\图.jpg\"\">");
  record.wireless_desc = "<wapDesc><img>http://x/y.jpg</img></wapDesc>";
  record.picture = "N1:1:0:|;N2:1:1:|;N3:2:0:1627207:28320|;";
  record.foodparame = text::Utf8ToGbk("生产许可证编号：QS1234");
  for (int version : {4, 5}) {
    std::string row = RenderRow(record, version, kHost);
    // Does the composing by hand. Each replacement leaves one quote at the found position, so the
    // search goes on one byte later.
    std::string naive = row;
    for (std::size_t at = naive.find("|*|"); at != std::string::npos; at = naive.find("|*|", at + 1)) {
      naive.replace(at, 3, "\"");
    }
    EXPECT_EQ(FileRow(record, version), naive);
    EXPECT_NE(row.find("|*|" + record.description + "|*|"), std::string::npos);
    EXPECT_NE(row.find("|*|" + record.picture + "|*|"), std::string::npos);
  }
}

TEST(RenderRow, RowsFollowTheirAppendOrder) {
  ItemRecord first = TitleAndIdOnly();
  ItemRecord second = TitleAndIdOnly();
  second.title = "U";
  std::string rows = RenderRow(first, 5, kHost) + RenderRow(second, 5, kHost);
  std::string file = ComposePackageFile(rows, 5);
  // The leading CR LF ties the match to the start of a row; for the first row it is the line end
  // of the header.
  std::size_t t = file.find("\r\n\"T\",");
  std::size_t u = file.find("\r\n\"U\",");
  // Both must be found first, since a missing second row would give npos and still pass the order
  // check.
  ASSERT_NE(t, std::string::npos);
  ASSERT_NE(u, std::string::npos);
  EXPECT_LT(t, u);
}

// Each entry ends with its own "|;", so entries are joined without a separator. Main pictures
// carry kind 1 and sale pictures 2 in the 5.x layout, against 0 and 1 in the 4.x layout. A main
// picture's index follows the kind, as 12 does here, while a sale picture has 0 there and then its
// property pair.
TEST(PictureEntry, FormsOfBothLayouts) {
  EXPECT_EQ(FormatMainPictureEntry("N1", 0, 5) + FormatMainPictureEntry("N2", 1, 5) +
                FormatSalePictureEntry("N3", "1627207:28320", 5),
            "N1:1:0:|;N2:1:1:|;N3:2:0:1627207:28320|;");
  EXPECT_EQ(FormatMainPictureEntry("N1", 12, 4) + FormatSalePictureEntry("N3", "1627207:28320", 4),
            "N1:0:12:|;N3:1:0:1627207:28320|;");
}

}  // namespace
}  // namespace pelgrane::package
