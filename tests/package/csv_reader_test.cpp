// The package reader's positions: where a record begins, and where malformed text is found,
// counted in file lines (a quoted field may span several) and bytes of the line.
#include <gtest/gtest.h>

#include "package/csv_reader.h"
#include "package/local_picture_references.h"

namespace pelgrane::package {
namespace {

TEST(CsvReader, RecordsKnowTheLineTheyBeginOn) {
  const CsvReadResult read = ReadCsvRecords("a,\"b\r\nc\"\r\n\"d\"\"\",\r\ne");
  ASSERT_FALSE(read.error.has_value());
  ASSERT_EQ(read.records.size(), 3u);
  EXPECT_EQ(read.records[0].fields, (std::vector<std::string>{"a", "b\r\nc"}));
  EXPECT_EQ(read.records[1].fields, (std::vector<std::string>{"d\"", ""}));
  EXPECT_EQ(read.records[2].fields, (std::vector<std::string>{"e"}));
  EXPECT_EQ(read.records[0].line, 1u);
  EXPECT_EQ(read.records[1].line, 3u);
  EXPECT_EQ(read.records[2].line, 4u);
  EXPECT_TRUE(read.records[1].lineEnded);
  EXPECT_FALSE(read.records[2].lineEnded);
}

TEST(CsvReader, MalformedTextIsPlacedByLineAndByte) {
  const struct {
    const char* text;
    std::size_t records, line, column;
    const char* what;
  } cases[] = {
      {"a,b\r\nc,\"d", 1, 2, 3, "a quoted field that never closes"},
      {"a,b\"c\r\n", 0, 1, 4, "a quote inside an unquoted field"},
      {"\"a\"b,c\r\n", 0, 1, 4, "text after a closing quote"},
      {"a\rb\r\n", 0, 1, 2, "a carriage return without a line feed"},
      {"x\r\n\"1\r\n2\",y\nz\r\n", 1, 3, 5, "a line feed without a carriage return"},
  };
  for (const auto& c : cases) {
    const CsvReadResult read = ReadCsvRecords(c.text);
    ASSERT_TRUE(read.error.has_value()) << c.text;
    EXPECT_EQ(read.records.size(), c.records) << c.text;
    EXPECT_EQ(read.error->line, c.line) << c.text;
    EXPECT_EQ(read.error->column, c.column) << c.text;
    EXPECT_EQ(read.error->what, c.what) << c.text;
  }
}

TEST(LocalPictureReferences, FileAddressesAndMobilePathsOnly) {
  const std::string description =
      "<img src=\"file:///p/A/1.jpg\" /><IMG src=\"http://h/2.jpg\"><table background=\"FILE:///p/A/3.bmp\">"
      "<img src=\"file://localhost/p/A/4.png\"><img src=\"file:///C:/p/A/9.jpg\">"
      "<wapDesc><img>/p/A/5.gif</img><IMG>//h/6.gif</IMG><img>http://h/7.gif</img><Img>/p/A/8.ico</Img></wapDesc>";
  EXPECT_EQ(
      LocalPictureReferences(description),
      (std::vector<std::string>{"/p/A/1.jpg", "/p/A/3.bmp", "/p/A/4.png", "C:/p/A/9.jpg", "/p/A/5.gif", "/p/A/8.ico"}));
  // "file://" after a lead byte is the second half of a Chinese character, not an address.
  EXPECT_TRUE(LocalPictureReferences("\x81"
                                     "file:///x.jpg\"")
                  .empty());
}

// A quoted address runs to the quote that opened it: user and folder names such as "O'Neil" or
// "a>b" are part of the path.
TEST(LocalPictureReferences, QuotedAddressesEndAtTheirOwnQuote) {
  const struct {
    const char* description;
    std::vector<std::string> paths;
  } cases[] = {
      {"<img src=\"\"file:///home/O'Neil/p/1.jpg\"\">", {"/home/O'Neil/p/1.jpg"}},
      {"<img src=\"file:///C:/Users/it's/p/2.jpg\" />", {"C:/Users/it's/p/2.jpg"}},
      {"<td background=\"\"file:///a>b<c/3.png\"\">x</td>", {"/a>b<c/3.png"}},
      {"<img src='file:///say \"hi\"/4.gif'>", {"/say \"hi\"/4.gif"}},
      {"<img src=file:///bare/5.jpg>", {"/bare/5.jpg"}},
      {"<img src=\"file:///cut/6.jpg\r\n\">", {"/cut/6.jpg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalPictureReferences(c.description), c.paths) << c.description;
}

}  // namespace
}  // namespace pelgrane::package
