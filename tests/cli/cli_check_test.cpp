// `--check` on packages written by whole command-line runs against the loopback world (a
// Taobao and a Tmall item with main, sale-property and description pictures): the packages
// check clean in both layouts, and each kind of damage is reported, alone, with its row and
// column, and a non-zero exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_check.h"
#include "cli/cli_run.h"
#include "package/csv_reader.h"
#include "package/local_picture_references.h"
#include "package/picture_column.h"
#include "platform/utf8_path.h"
#include "support/cli_fixture.h"
#include "support/temp_folder.h"
#include "text/charset.h"
#include "world/media_routes.h"
#include "world/test_world.h"

namespace pelgrane::cli {
namespace {

namespace fs = std::filesystem;
using pelgrane::testing::G;
using pelgrane::testing::ReadFile;

const std::string kFixtures = PELGRANE_FIXTURES;

// A written package opened for damage: its records, written back whole by Save().
struct Package {
  fs::path file;
  fs::path pictures;
  std::vector<std::vector<std::string>> records;

  // 5.x columns (0-based) of the fields the damage touches.
  static constexpr std::size_t kPicture = 28, kDescription = 20, kNumId = 36, kWirelessDesc = 47;

  void Save() const {
    std::string text;
    for (const auto& record : records) {
      for (std::size_t i = 0; i < record.size(); ++i) {
        if (i > 0) text += ',';
        const std::string& field = record[i];
        if (field.find_first_of("\",\r\n") == std::string::npos) {
          text += field;
          continue;
        }
        text += '"';
        for (char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += '"';
      }
      text += "\r\n";
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
  // The file record (1-based) of the item `id`: rows stand in the order the items completed.
  std::size_t RowOf(const std::string& id) const {
    for (std::size_t r = 0; r < records.size(); ++r) {
      if (records[r].size() > kNumId && records[r][kNumId] == id) return r + 1;
    }
    return 0;
  }
  // The first .tbi named by data row `row` (1-based file record).
  std::string FirstTbi(std::size_t row) const {
    return package::ReadPictureColumn(records[row - 1][kPicture]).front().name + ".tbi";
  }
  // The first local picture path (UTF-8) of a description column of data row `row`.
  std::string FirstLocalPicture(std::size_t row, std::size_t column) const {
    return text::GbkToUtf8(package::LocalPictureReferences(records[row - 1][column]).front());
  }
};

class CliCheckTest : public pelgrane::testing::CliFixture {
 protected:
  void SetUp() override {
    world_ = std::make_unique<world::TestWorld>(kFixtures);
    world::AddMediaRoutes(*world_, kFixtures);
    world_->Misbehave("/media/pic/missing.jpg", world::Misbehaviour::Html404);
    // The fixtures' black sale picture is an empty answer, a failed picture; served whole here
    // so that the packages check clean (FailedSalePictureIsReported keeps it empty).
    ServeBlackPicture(ReadFile(kFixtures + "/media/pic/a.jpg"));
    WriteDeployment(*world_, "/media/item/item.htm");
    WriteCredentials();
    std::ofstream(root_ / "list.txt", std::ios::binary)
        << G("淘宝||201||99.00||http://item.test/item.htm?id=201\r\n天猫||202||202.50||http://item.test/"
             "item.htm?id=202\r\n");
  }

  void ServeBlackPicture(const std::string& bytes) {
    world_->Route("GET", "/media/pic/black.jpg",
                  [bytes](const httplib::Request&, httplib::Response& res) { res.set_content(bytes, "image/jpeg"); });
  }

  // A whole command-line run on the list, writing `name`; the package opened.
  Package Write(const std::string& name, std::optional<int> formatVersion = std::nullopt) {
    CliArguments arguments = Arguments();
    arguments.listFile = (root_ / "list.txt").string();
    arguments.out = (root_ / name).string();
    arguments.formatVersion = formatVersion;
    EXPECT_EQ(RunSession(arguments), kExitDone) << Captured(err_);
    const fs::path file = root_ / name;
    Package package{file, file.parent_path() / file.stem(), {}};
    const package::CsvReadResult read = package::ReadCsvRecords(ReadFile(package.file));
    EXPECT_FALSE(read.error.has_value());
    for (const package::CsvReadRecord& record : read.records) package.records.push_back(record.fields);
    return package;
  }

  // The check as the command line prints it: the exit status and what went to stdout.
  std::pair<int, std::string> Check(const fs::path& file) {
    std::FILE* out = std::tmpfile();
    const int status = RunPackageCheck(file.string(), out, err_);
    std::string printed = Captured(out);
    std::fclose(out);
    return {status, printed};
  }

  std::unique_ptr<world::TestWorld> world_;
};

TEST_F(CliCheckTest, PackagesOfWholeRunsCheckClean) {
  // 5.x: two rows; 7 .tbi pictures and 9 description pictures, each referenced once.
  const Package five = Write("five.csv", 5);
  ASSERT_EQ(five.records.size(), 5u);
  auto [status, printed] = Check(five.file);
  EXPECT_EQ(status, kExitDone);
  EXPECT_EQ(printed, five.file.string() + ": clean (5.x layout, 2 item rows, 16 pictures)\n");

  // The same package written back by another CSV writer (quotes only where needed) reads the same.
  five.Save();
  std::tie(status, printed) = Check(five.file);
  EXPECT_EQ(status, kExitDone) << printed;

  const Package four = Write("four.csv", 4);
  std::tie(status, printed) = Check(four.file);
  EXPECT_EQ(status, kExitDone) << printed;
  EXPECT_NE(printed.find(": clean (4.x layout, 2 item rows, "), std::string::npos) << printed;

  // In a folder whose name holds the other quote (a Windows user "O'Neil"): the descriptions'
  // addresses run to their own quotes. (Tag marks, which Windows names cannot hold, are in the
  // references' own table.)
  const Package named = Write("O'Neil it's/five.csv", 5);
  std::tie(status, printed) = Check(named.file);
  EXPECT_EQ(status, kExitDone) << printed;
  EXPECT_EQ(printed, named.file.string() + ": clean (5.x layout, 2 item rows, 16 pictures)\n");
}

// Under the "keep" failure policy a sale-property picture whose download failed is stored as an
// empty .tbi all the same: the check names it in the row of its item.
TEST_F(CliCheckTest, FailedSalePictureIsReported) {
  ServeBlackPicture("");
  fs::create_directories(home_ / "options");
  std::ofstream(home_ / "options" / "options.ini", std::ios::binary) << "[DL_PIC]\r\nfall=1\r\n";
  const Package five = Write("five.csv", 5);
  std::vector<std::string> empty;
  for (const auto& entry : fs::directory_iterator(five.pictures)) {
    if (entry.is_regular_file() && entry.file_size() == 0) empty.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(empty.size(), 1u);
  const auto [status, printed] = Check(five.file);
  EXPECT_EQ(status, kExitNothingWritten);
  const std::string file = five.file.string();
  EXPECT_EQ(printed, file + ": row " + std::to_string(five.RowOf("201")) + ", column 29 (picture): " + empty[0] +
                         " is empty\n" + file + ": 1 fault\n");
}

struct DamageCase {
  const char* name;
  int formatVersion;
  // Damages the package and returns the one finding line expected after "FILE: ".
  std::function<std::string(Package&)> damage;
};

TEST_F(CliCheckTest, EachDamageIsReportedWithItsRowAndColumn) {
  const std::vector<DamageCase> cases = {
      {"bad 5.x header", 5,
       [](Package& p) {
         p.records[1][28] = "pictures";
         p.Save();
         return std::string("row 2, column 29 (picture): \"pictures\" where the 5.x layout has \"picture\"");
       }},
      {"4.x header without the blank at its end", 4,
       [](Package& p) {
         p.records[0][45].pop_back();
         p.Save();
         return std::string("row 1, column 46 (宝贝链接): \"宝贝链接\" where the 4.x layout has \"宝贝链接 \"");
       }},
      {"short row", 5,
       [](Package& p) {
         p.records[3].pop_back();
         p.Save();
         return std::string("row 4, column 50 (input_custom_cpv): 49 fields where the 5.x layout has 50");
       }},
      {"long row", 5,
       [](Package& p) {
         p.records[4].push_back("x");
         p.Save();
         return std::string("row 5, column 51: 51 fields where the 5.x layout has 50");
       }},
      {"file cut short inside a quoted field", 5,
       [](Package& p) {
         const std::string bytes = ReadFile(p.file);
         const std::size_t quote = bytes.rfind(",\"<") + 1;  // a quoted field of the last row opens here
         std::ofstream(p.file, std::ios::binary | std::ios::trunc) << bytes.substr(0, quote + 10);
         const std::size_t line = std::count(bytes.begin(), bytes.begin() + quote, '\n') + 1;
         const std::size_t byte = quote - (bytes.rfind('\n', quote) + 1) + 1;
         return "row 5 (line " + std::to_string(line) + ", byte " + std::to_string(byte) +
                "): a quoted field that never closes; the rest of the file is not checked";
       }},
      {"missing .tbi", 5,
       [](Package& p) {
         const std::string tbi = p.FirstTbi(5);
         fs::remove(p.pictures / tbi);
         return "row 5, column 29 (picture): " + tbi + " is not in " + platform::Utf8FromPath(p.pictures);
       }},
      {"failed picture stored as the host's error page", 5,
       [](Package& p) {
         const std::string tbi = p.FirstTbi(4);
         std::ofstream(p.pictures / tbi, std::ios::binary | std::ios::trunc) << "<html>404 Not Found</html>";
         return "row 4, column 29 (picture): " + tbi + " is not a picture (it begins \"<html>404 No\")";
       }},
      {"picture entry without its end", 5,
       [](Package& p) {
         p.records[4][Package::kPicture] += "0123456789abcdef0123456789abcdef:1:2:";
         p.Save();
         return std::string(
             "row 5, column 29 (picture): \"0123456789abcdef0123456789abcdef:1:2:\" is not a picture "
             "entry (a 32-digit name, \":\", its kind, \"|;\")");
       }},
      {"missing description picture", 5,
       [](Package& p) {
         const std::string path = p.FirstLocalPicture(4, Package::kDescription);
         EXPECT_TRUE(fs::remove(platform::PathFromUtf8(path)));
         return "row 4, column 21 (description): description picture " + path + " is missing";
       }},
      {"missing mobile description picture", 5,
       [](Package& p) {
         // Only the Taobao item's mobile description refers to local pictures.
         const std::size_t row = p.RowOf("201");
         const std::string path = p.FirstLocalPicture(row, Package::kWirelessDesc);
         EXPECT_TRUE(fs::remove(platform::PathFromUtf8(path)));
         return "row " + std::to_string(row) + ", column 48 (wireless_desc): description picture " + path +
                " is missing";
       }},
      {"stray picture", 5,
       [](Package& p) {
         std::ofstream(p.pictures / "0123456789abcdef0123456789abcdef.tbi") << "left over";
         return "picture folder: " + p.pictures.filename().string() +
                "/0123456789abcdef0123456789abcdef.tbi is referenced by no row";
       }},
      {"duplicate item id", 5,
       [](Package& p) {
         p.records.push_back(p.records[3]);
         p.Save();
         return "row 6, column 37 (num_id): item id " + p.records[3][Package::kNumId] + " is in row 4 already";
       }},
  };
  int index = 0;
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Package package = Write("case" + std::to_string(index++) + ".csv", c.formatVersion);
    ASSERT_EQ(package.records.size(), c.formatVersion == 4 ? 3u : 5u);
    const std::string expected = c.damage(package);
    const auto [status, printed] = Check(package.file);
    EXPECT_EQ(status, kExitNothingWritten);
    const std::string file = package.file.string();
    EXPECT_EQ(printed, file + ": " + expected + "\n" + file + ": 1 fault\n");
  }
}

}  // namespace
}  // namespace pelgrane::cli
