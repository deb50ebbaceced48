// Whatever the fields hold, every row of a composed file must read back with a strict
// RFC 4180 reader as exactly one record of its layout's width, with the contents intact.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "package/csv_headers.h"
#include "package/description_fields.h"
#include "package/description_links.h"
#include "package/field_escape.h"
#include "package/package_file.h"
#include "package/promo_tables.h"
#include "package/render_row.h"
#include "rfc4180_reader.h"

namespace pelgrane::package {
namespace {

using testing::CsvRecord;
using testing::ReadCsv;

constexpr std::string_view kHost = "127.0.0.1:8080";

const std::vector<std::string> kHostile = {
    "He said \"hi\"",
    "\"",
    "\"\"\"",
    "a,b,,c,",
    "line1\r\nline2\nline3\r",
    "a\rb",  // a bare CR alone must make the field quoted as well
    "\r\n",
    "|*|",
    "x|*|y|*|z",
    "|*|*|*|",
    "ends with |*",
    "*| starts",
    "|",
    "||**||",
    "\x1A",
    "\x1A|*|\x1A\x1A|",
    "\xD5\x7C*|",          // a GBK character whose second byte is "|", then "*|"
    "\xB1\xA6\xB1",        // a cut-off character at the end
    "\xB1\"\xB1,\xB1|*|",  // lead bytes before quote, comma and placeholder
    "a\"b|*|c,d\r\n\"e\"\"",
    ",\"|*|\",",
};

// Where each record field lands: 1-based column in 4.x and 5.x (0: not in that layout).
struct Slot {
  std::string ItemRecord::*field;
  int column4;
  int column5;
};
using R = ItemRecord;
const Slot kSlots[] = {
    {&R::title, 1, 1},           {&R::cid, 2, 2},
    {&R::seller_cids, 3, 3},     {&R::location_state, 5, 5},
    {&R::location_city, 6, 6},   {&R::price, 8, 8},
    {&R::num, 10, 10},           {&R::valid_thru, 11, 11},
    {&R::freight_payer, 12, 12}, {&R::post_fee, 13, 13},
    {&R::ems_fee, 14, 14},       {&R::express_fee, 15, 15},
    {&R::has_warranty, 19, 17},  {&R::list_time, 23, 20},
    {&R::description, 25, 21},   {&R::cateProps, 27, 22},
    {&R::modified, 32, 25},      {&R::upload_fail_msg, 33, 26},
    {&R::picture, 36, 29},       {&R::skuProps, 38, 31},
    {&R::inputPids, 39, 32},     {&R::inputValues, 40, 33},
    {&R::outer_id, 41, 34},      {&R::propAlias, 42, 35},
    {&R::num_id, 44, 37},        {&R::foodparame, 0, 44},
    {&R::features, 0, 45},       {&R::item_size, 0, 46},
    {&R::item_weight, 0, 47},    {&R::wireless_desc, 0, 48},
    {&R::subtitle, 0, 49},       {&R::input_custom_cpv, 0, 50},
};

// Title and descriptions reach the row with their quotes already doubled.
bool ArrivesDoubled(std::string ItemRecord::*field) {
  return field == &R::title || field == &R::description || field == &R::wireless_desc;
}

std::string DoubleQuotes(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

// Each field gets its own tag so a shifted column cannot pass for the right one.
std::string TaggedContent(std::size_t index, const std::string& hostile) {
  return "<" + std::to_string(index) + ">" + hostile;
}

ItemRecord HostileRecord(const std::string& hostile) {
  ItemRecord record;
  for (std::size_t i = 0; i < std::size(kSlots); ++i) {
    std::string value = TaggedContent(i, hostile);
    record.*kSlots[i].field = ArrivesDoubled(kSlots[i].field) ? DoubleQuotes(value) : value;
  }
  return record;
}

// The fields of a row whose record holds nothing hostile: fixed columns must match it.
CsvRecord PlainRow(int version) {
  ItemRecord record;
  record.title = "T";
  std::string file = ComposePackageFile(RenderRow(record, version, kHost), version);
  auto records = ReadCsv(file);
  return records ? records->back() : CsvRecord{};
}

void CheckRow(const CsvRecord& row, int version, const std::string& hostile, const CsvRecord& plain) {
  const std::size_t width = version == 4 ? kColumnCount4 : kColumnCount5;
  ASSERT_EQ(row.size(), width);
  std::vector<bool> seen(width, false);
  for (std::size_t i = 0; i < std::size(kSlots); ++i) {
    int column = version == 4 ? kSlots[i].column4 : kSlots[i].column5;
    if (column == 0) continue;
    std::string expected = TaggedContent(i, hostile);
    if (version == 4 && kSlots[i].field == &R::propAlias) expected += ";";
    EXPECT_EQ(row[column - 1], expected) << "column " << column;
    seen[column - 1] = true;
    if (version == 4 && kSlots[i].field == &R::num_id) {
      EXPECT_EQ(row[44], expected);
      EXPECT_EQ(row[45], "http://" + std::string(kHost) + "/item.htm?id=" + expected + "&");
      seen[44] = seen[45] = true;
    }
  }
  for (std::size_t c = 0; c < width; ++c) {
    if (!seen[c]) {
      EXPECT_EQ(row[c], plain[c]) << "fixed column " << c + 1;
    }
  }
}

TEST(HostileContent, EveryRowReadsBackWithItsFieldsIntact) {
  for (int version : {4, 5}) {
    const CsvRecord plain = PlainRow(version);
    ASSERT_EQ(plain.size(), version == 4 ? kColumnCount4 : kColumnCount5);

    std::string rows;
    for (const std::string& hostile : kHostile) rows += RenderRow(HostileRecord(hostile), version, kHost);
    std::string file = ComposePackageFile(rows, version);

    auto records = ReadCsv(file);
    ASSERT_TRUE(records.has_value()) << "version " << version << " does not parse";
    const std::size_t headerLines = version == 4 ? 1 : 3;
    ASSERT_EQ(records->size(), headerLines + kHostile.size());
    for (std::size_t i = 0; i < kHostile.size(); ++i) {
      SCOPED_TRACE("version " + std::to_string(version) + ", content #" + std::to_string(i));
      CheckRow((*records)[headerLines + i], version, kHostile[i], plain);
    }
  }
}

TEST(HostileContent, RowsStayReadableAfterTheCleanUp) {
  // The clean-up runs over rendered rows and may leave a cut-off character (a lone lead
  // byte) right before a closing placeholder. Price and quantity are unquoted page text: a
  // tag begun in one and closed in the other must not take the commas between them along.
  enum class CleanUp { RemoveLinks, RewriteLinks, RemoveTables };
  const struct {
    const char* name;
    std::string content;  // in title, description, wireless description and selling point
    CleanUp cleanUp;
    std::string expected;  // each description field in the file
    std::string price = "";
    std::string num = "";
  } cases[] = {
      {"lead byte before a removed closing link tag", "x\xD5</a>", CleanUp::RemoveLinks, "x\xD5"},
      {"lead byte before a removed link", "\xB1<a href=\"u\">\xB1</a>", CleanUp::RemoveLinks, "\xB1\xB1"},
      {"lead byte before a removed table", "x\xD5<table>promo</table>", CleanUp::RemoveTables, "x\xD5"},
      {"lead byte before a removed upper-case table", "\xD5<TABLE border=1>\r\n<tr>1</tr></TABLE>",
       CleanUp::RemoveTables, "\xD5"},
      {"character ending in \"|\" before a removed tag", "\xD5|</a>", CleanUp::RemoveLinks, "\xD5|"},
      {"rewritten link after a lead byte", "\xD5<a href=\"u\">\xD5</a>\xD5", CleanUp::RewriteLinks,
       "\xD5<a href=\"X\xD5\">\xD5</a>\xD5"},
      {"link tag opened in the price, closed in the quantity", "d<a href=\"u\">d</a>", CleanUp::RemoveLinks, "dd", "<a",
       ">"},
      {"table opened in the price, closed in the quantity", "d<table>t</table>", CleanUp::RemoveTables, "d", "<table>",
       "</table>"},
      {"closing link tag in the price", "d", CleanUp::RemoveLinks, "d", "</a>", "1"},
  };
  for (const auto& c : cases) {
    for (int version : {4, 5}) {
      SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(version));
      ItemRecord record;
      record.title = DoubleQuotes(c.content);
      record.description = DoubleQuotes(c.content);
      record.wireless_desc = DoubleQuotes(c.content);
      record.subtitle = c.content;
      record.price = c.price;
      record.num = c.num;
      record.num_id = "42";
      // A second row behind it must survive too.
      ItemRecord next;
      next.title = "next";
      std::string rows = RenderRow(record, version, kHost) + RenderRow(next, version, kHost);
      switch (c.cleanUp) {
        case CleanUp::RemoveLinks:
          rows = CleanDescriptionFields(rows, version,
                                        [](std::string_view d) { return ProcessDescriptionLinks(d, true, ""); });
          break;
        case CleanUp::RewriteLinks:
          rows = CleanDescriptionFields(rows, version,
                                        [](std::string_view d) { return ProcessDescriptionLinks(d, false, "X\xD5"); });
          break;
        case CleanUp::RemoveTables:
          rows = CleanDescriptionFields(rows, version, RemovePromoTables);
          break;
      }
      auto records = ReadCsv(ComposePackageFile(rows, version));
      ASSERT_TRUE(records.has_value()) << "the file does not parse";
      const std::size_t headerLines = version == 4 ? 1 : 3;
      const std::size_t width = version == 4 ? kColumnCount4 : kColumnCount5;
      ASSERT_EQ(records->size(), headerLines + 2);
      const CsvRecord& row = (*records)[headerLines];
      ASSERT_EQ(row.size(), width);
      // Only the descriptions are cleaned; title, price and quantity stay as they came.
      EXPECT_EQ(row[0], c.content);
      EXPECT_EQ(row[7], c.price);
      EXPECT_EQ(row[9], c.num);
      EXPECT_EQ(row[version == 4 ? 24 : 20], c.expected);
      if (version == 5) {
        EXPECT_EQ(row[47], c.expected);
        EXPECT_EQ(row[48], c.content);
        EXPECT_EQ(row[36], "42");
      } else {
        EXPECT_EQ(row[44], "42");
      }
      EXPECT_EQ((*records)[headerLines + 1].size(), width);
      EXPECT_EQ((*records)[headerLines + 1][0], "next");
    }
  }
}

TEST(HostileContent, PlainQuotesInPreDoubledFieldsStayOneField) {
  // A title that writes the quote character itself, next to an escaped one; a description
  // with a stray quote. Each odd run gets one more quote, so the field stays closed.
  ItemRecord record;
  record.title = "5\" screen \"\"x\"\"";
  record.description = "<p class=\"\"a\"\">12\"</p>\"";
  record.wireless_desc = "\"";
  for (int version : {4, 5}) {
    auto records = ReadCsv(ComposePackageFile(RenderRow(record, version, kHost), version));
    ASSERT_TRUE(records.has_value());
    const CsvRecord& row = records->back();
    ASSERT_EQ(row.size(), version == 4 ? kColumnCount4 : kColumnCount5);
    EXPECT_EQ(row[0], "5\" screen \"x\"");
    EXPECT_EQ(row[version == 4 ? 24 : 20], "<p class=\"a\">12\"</p>\"");
    if (version == 5) {
      EXPECT_EQ(row[47], "\"");
    }
  }
}

TEST(HostileContent, RenderedRowsHoldPlaceholdersOnlyAsDelimiters) {
  // The description clean-up runs over rendered rows; content must not look like a
  // delimiter there either.
  auto countPlaceholders = [](const std::string& row) {
    std::size_t count = 0;
    for (std::size_t at = row.find("|*|"); at != std::string::npos; at = row.find("|*|", at + 3)) ++count;
    return count;
  };
  ItemRecord plain;
  plain.title = "T";
  for (const std::string& hostile : {std::string("a|*|b"), std::string("|*|*|"), std::string("x|*")}) {
    ItemRecord record = plain;
    record.subtitle = hostile;
    record.description = hostile;
    EXPECT_EQ(countPlaceholders(RenderRow(record, 5, kHost)), countPlaceholders(RenderRow(plain, 5, kHost))) << hostile;
  }
}

TEST(HostileContent, TextPutIntoRenderedRowsLaterStaysInItsField) {
  // Whatever is put into a description after rendering goes through EscapeFieldContent.
  ItemRecord record;
  record.title = "T";
  record.description = "<a href=\"\"x\"\">";
  for (const std::string& hostile : kHostile) {
    SCOPED_TRACE(hostile);
    std::string row = RenderRow(record, 5, kHost);
    std::size_t at = row.find("x\"\">");
    ASSERT_NE(at, std::string::npos);
    row.insert(at + 1, EscapeFieldContent(hostile, QuoteForm::Plain));
    auto records = ReadCsv(ComposePackageFile(row, 5));
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->back().size(), kColumnCount5);
    EXPECT_EQ(records->back()[20], "<a href=\"x" + hostile + "\">");
  }
}

}  // namespace
}  // namespace pelgrane::package
