// A whole command-line run against the loopback world on a Taobao and a Tmall item with
// pictures: the description, wireless_desc, subtitle and picture columns, the .tbi files with
// the bytes served, the description pictures in the per-title folders, the failure policy's log
// lines (a failed sale picture is not listed), and nothing written outside the package folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "package/rfc4180_reader.h"
#include "platform/utf8_path.h"
#include "support/owner_only_file.h"
#include "support/temp_folder.h"
#include "text/charset.h"
#include "text/md5_hex.h"
#include "world/media_routes.h"
#include "world/test_world.h"

namespace pelgrane::media {
namespace {

namespace fs = std::filesystem;
using pelgrane::testing::G;
using pelgrane::testing::ReadFile;

const std::string kFixtures = PELGRANE_FIXTURES;

std::string Picture(const std::string& name) { return ReadFile(kFixtures + "/media/pic/" + name); }

std::string ReadAll(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

class MediaWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "home");
    world_ = std::make_unique<world::TestWorld>(kFixtures);
    world::AddMediaRoutes(*world_, kFixtures);
    world_->Misbehave("/media/pic/missing.jpg", world::Misbehaviour::Html404);
    host_ = world_->HttpHost();

    std::ofstream(root_ / "home" / "deployment.ini")
        << "[endpoints]\ntaobaoItemHost=" << host_
        << "\ntmallDetailHost=detail.test\nstockDocumentHost=" << world_->HttpsHost() << "\nmobileDetailHost=" << host_
        << "\nitemAddressPrefix=http://" << host_ << "/media/item/item.htm?id=\n[network]\ncaFile=" << world_->CaFile()
        << "\n";
    const fs::path credentials = root_ / "home" / "credentials";
    std::ofstream(credentials) << "first88 secretOne\nsecond88 secretTwo\n";
    pelgrane::testing::MakeOwnerOnly(credentials);
    std::ofstream(root_ / "list.txt", std::ios::binary)
        << G("淘宝||201||99.00||http://item.test/item.htm?id=201\r\n天猫||202||202.50||http://item.test/"
             "item.htm?id=202\r\n");
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  void TearDown() override {
    world_.reset();
    std::fclose(out_);
    std::fclose(err_);
  }

  // One whole run of the command line on the list; the package's records.
  std::vector<package::testing::CsvRecord> RunSession(std::optional<int> formatVersion = std::nullopt) {
    cli::CliArguments arguments;
    arguments.home = (root_ / "home").string();
    arguments.listFile = (root_ / "list.txt").string();
    arguments.out = (root_ / "package.csv").string();
    arguments.formatVersion = formatVersion;
    cli::ConsoleOutput console(out_, err_, false);
    cli::CliSession session(arguments, console);
    EXPECT_EQ(session.Run(), cli::kExitDone) << ReadAll(err_);
    const auto records = package::testing::ReadCsv(ReadFile(root_ / "package.csv"));
    EXPECT_TRUE(records.has_value());
    return records.value_or(std::vector<package::testing::CsvRecord>{});
  }

  // The short name of a picture of the world's picture host, with its type.
  std::string Name(const std::string& picture, const std::string& type) {
    return text::Md5Hex(host_ + "/media/pic/" + picture, true) + "." + type;
  }

  pelgrane::testing::TempFolder folder_;
  fs::path root_ = folder_.path();
  std::unique_ptr<world::TestWorld> world_;
  std::string host_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

TEST_F(MediaWorldTest, DescriptionsAndPicturesOfATaobaoAndATmallItem) {
  // The package: the 5.x header of three lines, then one row per item.
  const std::optional<std::vector<package::testing::CsvRecord>> records = RunSession();
  ASSERT_EQ(records->size(), 5u);
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < (*records)[1].size(); ++i) column[(*records)[1][i]] = i;
  std::map<std::string, package::testing::CsvRecord> rows;
  for (std::size_t r = 3; r < 5; ++r) rows[(*records)[r][column.at("num_id")]] = (*records)[r];
  ASSERT_EQ(rows.size(), 2u);
  const auto field = [&](const std::string& id, const std::string& name) { return rows.at(id)[column.at(name)]; };

  const fs::path pictures = root_ / "package";
  const std::string folderText = platform::Utf8FromPath(pictures);
  const std::string taobaoFolder = G(folderText + "/淘宝连衣裙夏款新/");
  const std::string tmallFolder = G(folderText + "/天猫女装ABCD/");
  // The path's leading "/" is the URL's third slash; a drive path gets one (file:///C:/…).
  const std::string fileUrl = folderText.starts_with("/") ? "file://" : "file:///";
  const std::string h = "http://" + host_;

  // Taobao: the description from the UTF-8 mobile endpoint; TIFF fetched twice; the blank GIF,
  // the HTML 404 page and the empty answer fail twice and are removed (policy 3); backslashes go,
  // the second byte of a Chinese character stays.
  EXPECT_EQ(field("201", "description"),
            G("<p>描述文字<img src=\"") + fileUrl + taobaoFolder + Name("a.jpg", "jpg") +
                "\" /><img class=\"big\" src=\"" + fileUrl + taobaoFolder + Name("b.png", "png") + "\" /><img src=\"" +
                fileUrl + taobaoFolder + Name("c.tiff", "tiff") +
                "\" /><img src=\"\" /><img src=\"\" /><img src=\"\" />C:" + G("乗</p>") + "<table background=\"" +
                fileUrl + taobaoFolder + Name("bg.bmp", "bmp") + G("\"><tr><td>表格</td></tr></table>"));
  EXPECT_EQ(field("201", "wireless_desc"), G("<wapDesc><txt>夏日清凉</txt><img>") + taobaoFolder +
                                               Name("w1.gif", "gif") + "</img><img>" + taobaoFolder +
                                               Name("w2.ico", "ico") + "</img><img>" + taobaoFolder +
                                               Name("flaky.jpg", "jpg") + "</img></wapDesc>");
  EXPECT_EQ(field("201", "subtitle"), G("\t清凉\t夏日"));

  // Tmall: the description document of the page (GBK); the failed background is removed.
  EXPECT_EQ(field("202", "description"), "<p><img src=\"" + fileUrl + tmallFolder + Name("a.jpg", "jpg") +
                                             "\" /><img src=\"" + fileUrl + tmallFolder + Name("gif1.gif", "gif") +
                                             G("\" /></p><div background=\"\">无图</div>"));
  // Capital IMG SIZE is not rewritten, so the picture keeps its remote address.
  EXPECT_EQ(field("202", "wireless_desc"),
            G("<wapDesc><txt>天猫</txt><IMG SIZE=1x1>//") + host_ + "/media/pic/w1.gif</IMG></wapDesc>");
  EXPECT_EQ(field("202", "subtitle"), G("新款上市"));

  // The picture columns and their .tbi files with the bytes served. The sale picture of
  // 1627207:28341 comes empty twice and is not listed (policy 3).
  const struct {
    std::string id;
    std::vector<std::string> kinds;  // entry after the 32-digit name
    std::vector<std::string> served;
  } expectations[] = {
      {"201", {":1:0:|;", ":1:1:|;", ":2:0:1627207:28320|;"}, {Picture("a.jpg"), Picture("b.png"), Picture("red.jpg")}},
      {"202",
       {":1:0:|;", ":1:1:|;", ":2:0:1627207:3232483|;"},
       {Picture("a.jpg"), Picture("w1.gif"), Picture("red.jpg")}},
  };
  std::set<std::string> expectedFiles;
  for (const auto& e : expectations) {
    const std::string column = field(e.id, "picture");
    std::size_t at = 0;
    for (std::size_t i = 0; i < e.kinds.size(); ++i) {
      const std::string name = column.substr(at, 32);
      EXPECT_EQ(column.substr(at + 32, e.kinds[i].size()), e.kinds[i]) << e.id << " " << i;
      EXPECT_EQ(ReadFile(pictures / (name + ".tbi")), e.served[i]) << e.id << " " << i;
      expectedFiles.insert(platform::Utf8FromPath(pictures / (name + ".tbi")));
      at += 32 + e.kinds[i].size();
    }
    EXPECT_EQ(at, column.size()) << column;
  }

  // The description pictures, each with the bytes served (the TIFF by the second engine, the
  // flaky picture at its second attempt).
  const std::map<std::string, std::string> described = {
      {"淘宝连衣裙夏款新/" + Name("a.jpg", "jpg"), Picture("a.jpg")},
      {"淘宝连衣裙夏款新/" + Name("b.png", "png"), Picture("b.png")},
      {"淘宝连衣裙夏款新/" + Name("c.tiff", "tiff"), Picture("c.tiff")},
      {"淘宝连衣裙夏款新/" + Name("bg.bmp", "bmp"), Picture("bg.bmp")},
      {"淘宝连衣裙夏款新/" + Name("w1.gif", "gif"), Picture("w1.gif")},
      {"淘宝连衣裙夏款新/" + Name("w2.ico", "ico"), Picture("w2.ico")},
      {"淘宝连衣裙夏款新/" + Name("flaky.jpg", "jpg"), Picture("a.jpg")},
      {"天猫女装ABCD/" + Name("a.jpg", "jpg"), Picture("a.jpg")},
      {"天猫女装ABCD/" + Name("gif1.gif", "gif"), Picture("gif1.gif")},
  };
  for (const auto& [file, bytes] : described) {
    EXPECT_EQ(ReadFile(pictures / platform::PathFromUtf8(file)), bytes) << file;
    expectedFiles.insert(platform::Utf8FromPath(pictures / platform::PathFromUtf8(file)));
  }

  // Everything written lies in the package folder (or is the package file, or the program
  // folder's own files), and the package folder holds exactly the pictures above.
  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), root_);
    const std::string first = relative.begin()->string();
    if (first == "home" || relative == "list.txt" || relative == "package.csv") continue;
    EXPECT_EQ(first, "package") << relative;
    written.insert(platform::Utf8FromPath(entry.path()));
  }
  EXPECT_EQ(written, expectedFiles);

  // The TIFF went to both engines; ComHttpFetch announces itself with "Referrer".
  int tiffRequests = 0, tiffByCom = 0;
  for (const world::RecordedRequest& request : world_->Requests()) {
    if (request.target != "/media/pic/c.tiff") continue;
    ++tiffRequests;
    tiffByCom += request.Header("Referrer") == h + "/media/pic/c.tiff";
  }
  EXPECT_EQ(tiffRequests, 2);
  EXPECT_EQ(tiffByCom, 1);

  // Policy 3's lines: three retries in the Taobao description, one in its mobile description,
  // and in the Tmall item's background pass a retry and the failure.
  const std::string log = ReadAll(out_);
  const auto count = [&](const std::string& utf8) {
    int n = 0;
    for (std::size_t at = log.find(utf8); at != std::string::npos; at = log.find(utf8, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("个宝贝 描述图片 字节集为0 正在重新下载 4/6"), 1) << log;
  EXPECT_EQ(count("个宝贝 描述图片 字节集为0 正在重新下载 5/6"), 1);
  EXPECT_EQ(count("个宝贝 描述图片 字节集为0 正在重新下载 6/6"), 1);
  EXPECT_EQ(count("个宝贝 描述图片 字节集为0 正在重新下载 3/3"), 1);
  EXPECT_EQ(count("个宝贝 描述图片 字节集为0 正在重新下载 1/1"), 1);
  EXPECT_EQ(count("个宝贝 描述图片 字节集为0 重新下载失败===已经删除图片 1/1"), 1);
  EXPECT_EQ(count("个宝贝 销售属性图片 字节集为0 正在重新下载 2/2"), 1);
  EXPECT_EQ(count("个宝贝 销售属性图片 字节集为0 重新下载失败===已经删除图片 2/2"), 1);
  EXPECT_EQ(count("字节集为0"), 8);
  EXPECT_EQ(count("个宝贝   描述信息！"), 4);
  EXPECT_EQ(count("个宝贝   宝贝主图数据！"), 4);
  EXPECT_EQ(count("个宝贝   销售属性图片数据！"), 4);
}

TEST_F(MediaWorldTest, FourXRunWritesTheFourXPictureEntries) {
  // "--format 4" chooses 4.x as if saved: main entries by the run's format, sale-property entries
  // by the radio buttons, both 4.x here.
  const std::vector<package::testing::CsvRecord> records = RunSession(4);
  ASSERT_EQ(records.size(), 3u);  // one header line, two rows
  std::size_t pictureColumn = 0, idColumn = 0;
  for (std::size_t i = 0; i < records[0].size(); ++i) {
    if (records[0][i] == G("新图片")) pictureColumn = i;
    if (records[0][i] == G("数字ID")) idColumn = i;
  }
  ASSERT_NE(pictureColumn, 0u);
  for (std::size_t r = 1; r < 3; ++r) {
    const std::string column = records[r][pictureColumn];
    const std::vector<std::string> kinds =
        records[r][idColumn] == "201" ? std::vector<std::string>{":0:0:|;", ":0:1:|;", ":1:0:1627207:28320|;"}
                                      : std::vector<std::string>{":0:0:|;", ":0:1:|;", ":1:0:1627207:3232483|;"};
    std::string expected;
    for (std::size_t i = 0, at = 0; i < kinds.size(); at += 32 + kinds[i].size(), ++i) {
      expected += column.substr(at, 32) + kinds[i];
      EXPECT_TRUE(fs::exists(root_ / "package" / (column.substr(at, 32) + ".tbi"))) << column;
    }
    EXPECT_EQ(column, expected);
  }
}

}  // namespace
}  // namespace pelgrane::media
