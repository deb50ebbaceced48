#include "collect/list_workbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "job_list_test_support.h"
#include "platform/utf8_path.h"

namespace pelgrane::collect {
namespace {

using joblist_testing::G;
using joblist_testing::TempFolder;

std::string ReadZipEntry(const std::filesystem::path& archive, const char* name) {
  int error = 0;
  // libzip takes file names as UTF-8 on every system.
  zip_t* zip = zip_open(platform::Utf8FromPath(archive).c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) return "<no archive>";
  std::string content = "<no entry>";
  zip_stat_t stat;
  if (zip_stat(zip, name, 0, &stat) == 0) {
    if (zip_file_t* file = zip_fopen(zip, name, 0)) {
      content.assign(stat.size, '\0');
      if (zip_fread(file, content.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) content = "<short read>";
      zip_fclose(file);
    }
  }
  zip_close(zip);
  return content;
}

// Every text between `prefix` and the next `end`, in order.
std::vector<std::string> AllBetween(const std::string& text, const std::string& prefix, const std::string& end) {
  std::vector<std::string> found;
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
    at += prefix.size();
    const std::size_t stop = text.find(end, at);
    if (stop == std::string::npos) break;
    found.push_back(text.substr(at, stop - at));
  }
  return found;
}

// The value of attribute `name` in every element that starts with `element`.
std::vector<std::string> AttributeOfEach(const std::string& text, const std::string& element, const std::string& name) {
  std::vector<std::string> values;
  for (const std::string& tag : AllBetween(text, element, ">")) {
    const auto value = AllBetween(" " + tag, " " + name + "=\"", "\"");
    values.push_back(value.empty() ? "<none>" : value.front());
  }
  return values;
}

TEST(ListWorkbook, WritesHeaderAndRowsAsTextCells) {
  TempFolder folder;
  const auto file = ListWorkbookPath(folder.path());
  EXPECT_EQ(file, folder.path() / "temp.xlsx");
  const std::vector<JobRow> rows = {
      {G("连衣裙"), "0099.00", "http://item.example/item.htm?id=1", "1"},
      {"B", "", "http://item.example/item.htm?id=2", "2"},
  };
  ASSERT_TRUE(WriteListWorkbook(rows, file));

  const std::string sheet = ReadZipEntry(file, "xl/worksheets/sheet1.xml");
  const std::string strings = ReadZipEntry(file, "xl/sharedStrings.xml");
  const std::string styles = ReadZipEntry(file, "xl/styles.xml");

  // Cells in order; the id column is not there.
  EXPECT_EQ(AttributeOfEach(sheet, "<c ", "r"),
            (std::vector<std::string>{"A1", "B1", "C1", "A2", "B2", "C2", "A3", "B3", "C3"}));
  // The shared strings in order of first use (the empty price is a blank cell).
  EXPECT_EQ(AllBetween(strings, "<t>", "</t>"),
            (std::vector<std::string>{"宝贝名称", "宝贝价格", "宝贝地址", "连衣裙", "0099.00",
                                      "http://item.example/item.htm?id=1", "B", "http://item.example/item.htm?id=2"}));
  // Every cell carries the same style, and that style is the text format "@" (id 49).
  const auto styleIds = AttributeOfEach(sheet, "<c ", "s");
  ASSERT_EQ(styleIds.size(), 9u);
  for (const std::string& id : styleIds) EXPECT_EQ(id, styleIds.front());
  const std::string cellXfs = styles.substr(styles.find("<cellXfs"));
  const auto formats = AttributeOfEach(cellXfs, "<xf ", "numFmtId");
  const std::size_t index = std::stoul(styleIds.front());
  ASSERT_LT(index, formats.size());
  // "@" is built-in format 49, or a custom format whose code is "@".
  const bool textFormat = formats[index] == "49" || styles.find("<numFmt numFmtId=\"" + formats[index] +
                                                                "\" formatCode=\"@\"") != std::string::npos;
  EXPECT_TRUE(textFormat) << "cell format " << formats[index] << " is not the text format";
}

TEST(ListWorkbook, UnwritableFolderFails) {
  TempFolder folder;
  EXPECT_FALSE(WriteListWorkbook({{"A", "", "B", "1"}}, folder.path() / "missing" / "temp.xlsx"));
}

}  // namespace
}  // namespace pelgrane::collect
