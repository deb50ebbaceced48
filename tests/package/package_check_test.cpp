// The package check on small packages made here: header blocks cut short or empty, a file
// that cannot be read, and a 4.x package whose rows name pictures. Whole runs and their damage
// are checked in tests/cli/cli_check_test.cpp.
#include <gtest/gtest.h>

#include <fstream>

#include "package/csv_headers.h"
#include "package/package_check.h"
#include "support/temp_folder.h"

namespace pelgrane::package {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Texts(const PackageCheckReport& report) {
    std::vector<std::string> texts;
    for (const PackageFinding& finding : report.findings) texts.push_back(FindingText(finding));
    return texts;
}

TEST(PackageCheck, HeadersCutShortAndUnreadableFiles) {
    pelgrane::testing::TempFolder folder;
    const std::string five(header5);
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> findings;
    } cases[] = {
        {"empty", "", {"row 1: the file is empty: it has no header"}},
        {"version line only", five.substr(0, five.find("\r\n") + 2),
         {"row 2: the file ends after line 1 of the header, where the 5.x layout has 3 header lines"}},
        {"4.x header without its line end", std::string(header4.substr(0, header4.size() - 2)),
         {"row 1, column 46: the last row does not end with CR LF: the file may be cut short"}},
        {"4.x header alone", std::string(header4), {}},
    };
    for (const auto& c : cases) {
        const fs::path file = folder.path() / "p.csv";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        const PackageCheckReport report = CheckPackage(file);
        EXPECT_EQ(report.readError, "") << c.name;
        EXPECT_EQ(Texts(report), c.findings) << c.name;
        EXPECT_EQ(report.Clean(), c.findings.empty()) << c.name;
    }
    EXPECT_FALSE(CheckPackage(folder.path() / "none.csv").readError.empty());
    EXPECT_FALSE(CheckPackage(folder.path()).readError.empty());
}

TEST(PackageCheck, FourXRowsNameTheirPicturesInTheirColumn) {
    pelgrane::testing::TempFolder folder;
    const fs::path file = folder.path() / "four.csv";
    const std::string a(32, 'a'), b(32, 'b');
    // 46 fields: the picture column (新图片) is the 36th, the id (数字ID) the 45th.
    const auto row = [&](const std::string& pictures, const std::string& id) {
        std::string text;
        for (int column = 1; column <= 46; ++column) {
            if (column > 1) text += ',';
            if (column == 36) text += "\"" + pictures + "\"";
            if (column == 45) text += id;
        }
        return text + "\r\n";
    };
    std::ofstream(file, std::ios::binary) << header4 << row(a + ":0:0:|;" + b + ":1:0:1627207:28320|;", "7")
                                          << row("", "8");
    fs::create_directories(folder.path() / "four");
    std::ofstream(folder.path() / "four" / (a + ".tbi")) << "x";
    const PackageCheckReport report = CheckPackage(file);
    EXPECT_EQ(report.formatVersion, 4);
    EXPECT_EQ(report.itemRows, 2u);
    EXPECT_EQ(Texts(report), std::vector<std::string>{"row 2, column 36 (新图片): " + b + ".tbi is not in " +
                                                      (folder.path() / "four").string()});
}

}  // namespace
}  // namespace pelgrane::package
