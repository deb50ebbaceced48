// The package check on small packages made here: header blocks cut short or empty, a file
// that cannot be read, and packages of both layouts whose rows name pictures, missing, empty
// or no pictures at all, and an id twice. Whole runs and their damage
// are checked in tests/cli/cli_check_test.cpp.
#include <gtest/gtest.h>

#include <fstream>

#include "package/csv_headers.h"
#include "package/csv_reader.h"
#include "package/package_check.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"
#include "text/charset.h"

namespace pelgrane::package {
namespace {

namespace fs = std::filesystem;

// Flattens a report into its printed findings in report order, so one vector comparison covers
// wording, number and order together.
std::vector<std::string> Texts(const PackageCheckReport& report) {
  std::vector<std::string> texts;
  for (const PackageFinding& finding : report.findings) texts.push_back(FindingText(finding));
  return texts;
}

// Damage inside a file that can be read comes back as findings, while a path that cannot be read
// comes back in readError. The cases walk through the first kind, and the last two checks cover
// the second.
TEST(PackageCheck, HeadersCutShortAndUnreadableFiles) {
  pelgrane::testing::TempFolder folder;
  const std::string five(header5);
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> findings;
  } cases[] = {
      {"empty", "", {"row 1: the file is empty: it has no header"}},
      {"version line only",
       five.substr(0, five.find("\r\n") + 2),
       {"row 2: the file ends after line 1 of the header, where the 5.x layout has 3 header lines"}},
      {"4.x header without its line end",
       std::string(header4.substr(0, header4.size() - 2)),
       {"row 1, column 46: the last row does not end with CR LF: the file may be cut short"}},
      {"4.x header alone", std::string(header4), {}},
  };
  for (const auto& c : cases) {
    const fs::path file = folder.path() / "p.csv";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before CheckPackage opens the file. Truncation matters because the cases share one path.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    const PackageCheckReport report = CheckPackage(file);
    EXPECT_EQ(report.readError, "") << c.name;
    EXPECT_EQ(Texts(report), c.findings) << c.name;
    EXPECT_EQ(report.Clean(), c.findings.empty()) << c.name;
  }
  // A path with no file and a path that is a folder both have to fill readError.
  EXPECT_FALSE(CheckPackage(folder.path() / "none.csv").readError.empty());
  EXPECT_FALSE(CheckPackage(folder.path()).readError.empty());
}

// The field a finding points at, read back from the file: its row and column must hold what
// the finding is about, and its column name must be the layout's name for that column.
void ExpectFindingPointsAtItsSubject(const fs::path& file, const PackageFinding& finding, int version) {
  SCOPED_TRACE(FindingText(finding));
  const CsvReadResult read = ReadCsvRecords(pelgrane::testing::ReadFile(file));
  // Rows and columns count from 1. These bounds are asserted before 1 is subtracted, since an
  // unsigned 0 would wrap round to a huge index.
  ASSERT_GE(finding.row, 1u);
  ASSERT_LE(finding.row, read.records.size());
  const std::vector<std::string>& fields = read.records[finding.row - 1].fields;
  ASSERT_GE(finding.column, 1u);
  ASSERT_LE(finding.column, fields.size());
  std::string subject = finding.subject;
  if (subject.ends_with(".tbi")) subject.resize(subject.size() - 4);  // the column names N alone
  // A search, not an equality: a picture field holds several entries, and a description holds the
  // path inside its markup.
  EXPECT_NE(fields[finding.column - 1].find(subject), std::string::npos) << fields[finding.column - 1];
  // The names stand in the first record of the 4.x header but in the second of the 5.x one, after
  // the version line. They are GBK bytes, hence the conversion of the finding's UTF-8 name before
  // comparing.
  const std::vector<std::string> names =
      ReadCsvRecords(version == 4 ? header4 : header5).records[version == 4 ? 0 : 1].fields;
  EXPECT_EQ(text::Utf8ToGbk(finding.columnName), names[finding.column - 1]);
}

TEST(PackageCheck, RowsNameTheirPicturesAndIdsInTheirColumns) {
  pelgrane::testing::TempFolder folder;
  // One name for each state a picture can be in: a JPEG signature, no file at all, a file of zero
  // bytes, and a web page saved under a picture's name.
  const std::string good(32, 'a'), missing(32, 'b'), empty(32, 'c'), html(32, 'd');
  const struct {
    int version;
    std::size_t columns, picture, description, id;  // 1-based
    const char* pictureName;
  } layouts[] = {
      {4, 46, 36, 25, 45, "新图片"},
      {5, 50, 29, 21, 37, "picture"},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE("version " + std::to_string(l.version));
    // The pictures folder carries the file name without its extension: p4.csv goes with the folder
    // p4.
    const std::string name = "p" + std::to_string(l.version);
    const fs::path file = folder.path() / (name + ".csv");
    const fs::path pictures = folder.path() / name;
    // With this system's own separators, as the tool that wrote the package had them.
    const std::string lost = (pictures / "t" / "lost.jpg").string();
    // Builds a row with three filled columns and the rest empty. A comma goes before every column
    // but the first, so 46 columns give 45 commas. Quotes inside the description must arrive
    // doubled, because the text goes between quotes as it is.
    const auto row = [&](const std::string& entries, const std::string& description, const std::string& id) {
      std::string text;
      for (std::size_t column = 1; column <= l.columns; ++column) {
        if (column > 1) text += ',';
        if (column == l.picture) text += "\"" + entries + "\"";
        if (column == l.description) text += "\"" + description + "\"";
        if (column == l.id) text += id;
      }
      return text + "\r\n";
    };
    // The number after the picture name marks a main picture, 0 in the 4.x layout and 1 in the 5.x
    // layout; the next number is its position.
    const std::string kind = l.version == 4 ? ":0:" : ":1:";
    // The good picture is named in both rows and must cause no finding, whereas the id 7 in both
    // rows must cause one.
    std::ofstream(file, std::ios::binary)
        << (l.version == 4 ? header4 : header5)
        << row(good + kind + "0:|;" + missing + kind + "1:|;", "<img src=\"\"file://" + lost + "\"\">", "7")
        << row(empty + kind + "0:|;" + html + kind + "1:|;" + good + kind + "2:|;", "", "7");
    fs::create_directories(pictures);
    std::ofstream(pictures / (good + ".tbi"), std::ios::binary) << "\xFF\xD8\xFF\xE0 jpeg";
    // Opening the stream without writing is enough to leave a file of zero bytes.
    std::ofstream(pictures / (empty + ".tbi"), std::ios::binary);
    std::ofstream(pictures / (html + ".tbi"), std::ios::binary) << "<html><body>404 Not Found</body></html>";

    const PackageCheckReport report = CheckPackage(file);
    EXPECT_EQ(report.formatVersion, l.version);
    EXPECT_EQ(report.itemRows, 2u);
    // Rows are counted over the whole file, header included: one header record puts the first item
    // at row 2, three put it at row 4.
    const std::size_t first = l.version == 4 ? 2 : 4;  // the file records of the two rows
    // Findings come row by row, with pictures before the description even in the 4.x layout, where
    // the description column (25) stands before the picture column (36). The repeated id is
    // reported at the later row and names the earlier one.
    const std::vector<std::string> expected = {
        "row " + std::to_string(first) + ", column " + std::to_string(l.picture) + " (" + l.pictureName +
            "): " + missing + ".tbi is not in " + platform::Utf8FromPath(pictures),
        "row " + std::to_string(first) + ", column " + std::to_string(l.description) + " (" +
            (l.version == 4 ? "宝贝描述" : "description") + "): description picture " + lost + " is missing",
        "row " + std::to_string(first + 1) + ", column " + std::to_string(l.picture) + " (" + l.pictureName +
            "): " + empty + ".tbi is empty",
        "row " + std::to_string(first + 1) + ", column " + std::to_string(l.picture) + " (" + l.pictureName +
            "): " + html + ".tbi is not a picture (it begins \"<html><body>\")",
        "row " + std::to_string(first + 1) + ", column " + std::to_string(l.id) + " (" +
            (l.version == 4 ? "数字ID" : "num_id") + "): item id 7 is in row " + std::to_string(first) + " already",
    };
    EXPECT_EQ(Texts(report), expected);
    // The texts above fix the numbers; this reads the file back to show that those numbers lead to
    // the field in question.
    for (const PackageFinding& finding : report.findings) {
      ExpectFindingPointsAtItsSubject(file, finding, l.version);
    }
  }
}

// A .tbi is taken for a picture by its own signature: a RIFF container only when it holds WebP.
TEST(PackageCheck, TbiContentsAreTakenForPicturesByTheirSignature) {
  using namespace std::string_literals;
  const std::string name(32, 'e');
  const struct {
    const char* what;
    // The s suffix keeps the zero bytes, at which a plain C string would end. RIFF is followed by
    // four size bytes and then the form name, so WEBP, WAVE or AVI stands at offset 8. Findings
    // quote up to the first 12 bytes with unprintable ones as dots. The AVIF literal is split
    // because the f of ftyp would otherwise be read as another hex digit of \x1C.
    std::string bytes;
    const char* problem;  // after "<name>.tbi "; nullptr: a picture
  } cases[] = {
      {"webp", "RIFF\x04\x01\0\0WEBPVP8 "s, nullptr},
      {"wave sound", "RIFF\x04\x01\0\0WAVEfmt "s, "is not a picture (it begins \"RIFF....WAVE\")"},
      {"avi video", "RIFF\x10\0\0\0AVI LIST"s, "is not a picture (it begins \"RIFF....AVI \")"},
      {"riff cut short", "RIFF\x10\0\0\0"s, "is not a picture (it begins \"RIFF....\")"},
      {"avif",
       "\0\0\0\x1C"
       "ftypavif"s,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so no picture is left over from the case before.
    pelgrane::testing::TempFolder folder;
    const fs::path file = folder.path() / "p.csv";
    std::string row;
    // A 5.x row with nothing but a main picture in column 29 and an id in column 37, so the
    // picture's contents alone decide whether there is a finding.
    for (std::size_t column = 1; column <= 50; ++column) {
      if (column > 1) row += ',';
      if (column == 29) row += name + ":1:0:|;";
      if (column == 37) row += "7";
    }
    std::ofstream(file, std::ios::binary) << header5 << row << "\r\n";
    fs::create_directories(folder.path() / "p");
    std::ofstream(folder.path() / "p" / (name + ".tbi"), std::ios::binary) << c.bytes;
    // A null problem means the contents count as a picture and the report must be empty.
    const std::vector<std::string> expected =
        c.problem == nullptr ? std::vector<std::string>{}
                             : std::vector<std::string>{"row 4, column 29 (picture): " + name + ".tbi " + c.problem};
    EXPECT_EQ(Texts(CheckPackage(file)), expected);
  }
}

}  // namespace
}  // namespace pelgrane::package
