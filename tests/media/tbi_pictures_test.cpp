/*
 * Runs the two stages that download an item's main and sale-property pictures, store each as a
 * .tbi file and list it in the record's picture column. The fixture supplies a temporary folder,
 * live options, a clock that stands still and canned answers; a test sets the failure policy and
 * answers, runs a stage, then compares the column, files and log. Main pictures start the column
 * afresh and sale pictures are appended, so the main stage has to run first. File names draw on a
 * counter shared by the whole process, which the last test checks directly.
 */
#include "media/tbi_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/clock.h"
#include "app/whole_file.h"
#include "media_test_support.h"
#include "support/temp_folder.h"
#include "text/md5_hex.h"

namespace pelgrane::media {
namespace {

namespace fs = std::filesystem;
using testing::ContextFor;
using testing::FakeFetchers;
using testing::G;

// Splits a picture column into its entries ("…|;" each).
std::vector<std::string> Entries(const std::string& column) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // Each step resumes just behind the two-character "|;", so the terminator stays part of its
  // entry.
  for (std::size_t end; (end = column.find("|;", start)) != std::string::npos; start = end + 2) {
    entries.push_back(column.substr(start, end + 2 - start));
  }
  // Text left behind the last "|;" fails the check. An empty column passes with no entries, since
  // both sides are 0.
  EXPECT_EQ(start, column.size()) << column;
  return entries;
}

class TbiPicturesTest : public ::testing::Test {
 protected:
  // The context points to the fetchers, hosts and options instead of owning them. The last two are
  // fixture members, but the caller must keep its ItemFetchers in a named variable until the stage
  // has run.
  item::ItemContext Context(const item::ItemFetchers& fetchers, bool isTmall, const std::string& page) {
    item::ItemContext c = ContextFor(fakes, fetchers, hosts, &options);
    c.pictureFolder = temp.path().string();
    c.isTmall = isTmall;
    c.itemPage = page;
    c.record.title = G("宝贝");
    c.now = [this] { return clock.Now(); };  // stands still: every reading is the same
    return c;
  }
  // The name of an entry, checked to be a .tbi file holding `bytes`.
  std::string CheckFile(const std::string& entry, const std::string& bytes) {
    // An entry begins with the 32 lowercase hex digits of an MD5, which are also the file's name
    // without its extension.
    const std::string name = entry.substr(0, 32);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << entry;
    EXPECT_EQ(pelgrane::testing::ReadFile(temp.path() / (name + ".tbi")), bytes) << entry;
    return name;
  }

  pelgrane::testing::TempFolder temp;
  item::EngineEndpoints hosts;
  app::LiveOptions options;
  app::FakeClock clock{std::chrono::system_clock::time_point(std::chrono::hours(400000))};
  FakeFetchers fakes;
};

TEST_F(TbiPicturesTest, MainPicturesOfBothKindsAndFormats) {
  // The upper-case tag must match as well. The fourth picture has the 60x60q90 size ending that
  // the Tmall page uses, so a Taobao search must pass over it.
  const std::string taobaoPage =
      "<img data-src=\"//img.test/1.jpg_50x50.jpg\"><IMG DATA-SRC=\"//img.test/2.jpg_50X50.jpg\">"
      "<img data-src=\"//img.test/3.jpg_50x50.jpg\"><img data-src=\"//img.test/4.jpg_60x60q90.jpg\">";
  const std::string tmallPage =
      "<a href=\"#\"><img src=\"//img.test/t1.jpg_60x60q90.jpg\"></a>"
      "<a href=\"#\"><img src=\"//img.test/t2.jpg_60x60q90.jpg\"></a>";
  const struct {
    const char* name;
    bool isTmall;
    std::string page;
    int formatVersion;
    std::vector<std::string> addresses;
    std::string kind;  // ":0:" (4.x) or ":1:" (5.x)
  } cases[] = {
      {"taobao 4.x",
       false,
       taobaoPage,
       4,
       {"http://img.test/1.jpg", "http://img.test/2.jpg", "http://img.test/3.jpg"},
       ":0:"},
      {"tmall 5.x", true, tmallPage, 5, {"http://img.test/t1.jpg", "http://img.test/t2.jpg"}, ":1:"},
      {"no pictures", false, "<img src=\"//img.test/x.jpg\">", 5, {}, ""},
  };
  options.SetMirrored({true, 1, 5});  // a failed picture stays listed
  for (const auto& c : cases) {
    fakes = FakeFetchers();
    for (const std::string& a : c.addresses) fakes.service[a] = "bytes of " + a;
    fakes.service["http://img.test/2.jpg"] = "";  // written even when empty
    const item::ItemFetchers fetchers = fakes.Make();
    item::ItemContext context = Context(fetchers, c.isTmall, c.page);
    context.formatVersion = c.formatVersion;
    // The old value must be replaced, not extended. In the "no pictures" case the column therefore
    // ends up empty.
    context.record.picture = "stale";
    FetchMainPictures(context);

    // Requests follow page order and ask for the full-size picture: "1.jpg_50x50.jpg" is fetched
    // as "1.jpg".
    EXPECT_EQ(fakes.serviceCalls, c.addresses) << c.name;
    const std::vector<std::string> entries = Entries(context.record.picture);
    ASSERT_EQ(entries.size(), c.addresses.size()) << c.name;
    std::set<std::string> names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Positions count from 0, so the third Taobao picture in 4.x ends in ":0:2:|;".
      EXPECT_EQ(entries[i].substr(32), c.kind + std::to_string(i) + ":|;") << c.name;
      names.insert(CheckFile(entries[i], fakes.service[c.addresses[i]]));
    }
    // With the clock standing still, only the counter behind the names keeps them apart; equal
    // names would make one picture overwrite another.
    EXPECT_EQ(names.size(), entries.size()) << c.name << ": names collide within one clock reading";

    std::vector<std::string> log(fakes.logLines.begin(), fakes.logLines.end());
    const std::string kept = " 线程：3  第:2/7 个宝贝 宝贝主图 字节集为0 保持不变 2/3\r\n";
    // Only the Taobao case asks for the empty 2.jpg, so only there is a "kept" line expected.
    // Erasing it leaves the start line, one line per picture and the end line: 3 + 2 = 5 for
    // Taobao.
    EXPECT_EQ(std::erase(log, kept), c.isTmall || c.addresses.empty() ? 0u : 1u) << c.name;
    ASSERT_EQ(log.size(), c.addresses.size() + 2) << c.name;
    EXPECT_EQ(log.front(), " 线程：3  开始下载 第：2/7  个宝贝   宝贝主图数据！\r\n");
    if (!c.addresses.empty()) {
      EXPECT_EQ(log[1], " 线程：3  正在下载 第：1/" + std::to_string(c.addresses.size()) + "  张 宝贝主图数据... \r\n");
    }
    EXPECT_EQ(log.back(), " 线程：3  下载完毕 第：2/7  个宝贝   宝贝主图数据！\r\n");
  }
}

TEST_F(TbiPicturesTest, SalePicturesFollowTheRadioButtonsAsTheyStand) {
  // The second entry has no title and still counts. The third has no background picture, so it
  // gets neither a request nor a place in the total of 2.
  const std::string page =
      "<li data-value=\"1627207:28320\" title=\"红\">\n  <a href=\"#\" "
      "style=\"background:url(//img.test/red.jpg_30x30.jpg)"
      " center no-repeat;\"><span>红色</span></a></li>"
      "<li data-value=\"1627207:28341\"><a style=\"background:url(//img.test/blk.jpg_30x30.jpg) center no-repeat;\">"
      "<li data-value=\"20509:28383\"><a href=\"#\"><span>XL</span></a></li>";
  // With no radio button chosen, the entries take the 5.x form.
  const struct {
    app::FormatChoice radio;
    std::string kind;
  } cases[] = {{app::FormatChoice::Version4, ":1:0:"},
               {app::FormatChoice::Version5, ":2:0:"},
               {app::FormatChoice::None, ":2:0:"}};
  options.SetMirrored({true, 1, 5});  // the empty answer stays listed
  for (const auto& c : cases) {
    fakes = FakeFetchers();
    fakes.service["http://img.test/red.jpg"] = "red";
    const item::ItemFetchers fetchers = fakes.Make();
    item::ItemContext context = Context(fetchers, false, page);
    // The saved format is set to the opposite of the radio button for 4.x and 5.x, so a stage that
    // read the wrong one would produce the wrong kind.
    context.formatVersion = c.radio == app::FormatChoice::Version4 ? 5 : 4;  // saved choice differs
    // The change comes after the context was built and still takes effect, because the context
    // points to these options.
    options.Update([&](app::LiveOptionValues& v) { v.formatChoice = c.radio; });
    context.record.picture = "M:1:0:|;";
    FetchSalePropertyPictures(context);

    const std::vector<std::string> entries = Entries(context.record.picture);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "M:1:0:|;");  // appended after the main pictures
    EXPECT_EQ(entries[1].substr(32), c.kind + "1627207:28320|;");
    EXPECT_EQ(entries[2].substr(32), c.kind + "1627207:28341|;");
    CheckFile(entries[1], "red");
    CheckFile(entries[2], "");
    EXPECT_EQ(fakes.serviceCalls, (std::vector<std::string>{"http://img.test/red.jpg", "http://img.test/blk.jpg"}));
    EXPECT_EQ(fakes.logLines.front(), " 线程：3  开始下载 第：2/7  个宝贝   销售属性图片数据！\r\n");
    EXPECT_EQ(fakes.logLines[1], " 线程：3  正在下载 第：1/2  张 销售属性图片数据... \r\n");
    EXPECT_EQ(fakes.logLines.back(), " 线程：3  下载完毕 第：2/7  个宝贝   销售属性图片数据！\r\n");
  }
}

TEST_F(TbiPicturesTest, FailedPicturesAreLoggedAndFollowThePolicy) {
  const std::string page =
      "<img data-src=\"//img.test/1.jpg_50x50.jpg\"><img data-src=\"//img.test/2.jpg_50x50.jpg\">"
      "<img data-src=\"//img.test/3.jpg_50x50.jpg\">";
  // The text "404" before any zero byte makes this page count as a failed picture, although it
  // isn't empty.
  const std::string error = "<html><title>404 Not Found</title></html>";
  const std::string kept = " 线程：3  第:2/7 个宝贝 宝贝主图 字节集为0 保持不变 1/3\r\n";
  const std::string deleted = " 线程：3  第:2/7 个宝贝 宝贝主图 字节集为0 已经删除 1/3\r\n";
  const std::string retrying = " 线程：3  第:2/7 个宝贝 宝贝主图 字节集为0 正在重新下载 1/3\r\n";
  const std::string retryFailed = " 线程：3  第:2/7 个宝贝 宝贝主图 字节集为0 重新下载失败===已经删除图片 1/3\r\n";
  const struct {
    const char* name;
    int policy;
    std::string later;                // the first picture's answer when asked again
    std::vector<std::string> stored;  // the listed pictures' files, in column order
    std::vector<std::string> failureLog;
  } cases[] = {
      {"1 keeps the error page listed", 1, "", {error, "b2", "b3"}, {kept}},
      // The next picture moves up: position 0 is never left empty.
      {"2 drops it", 2, "", {"b2", "b3"}, {deleted}},
      {"3 drops it when it fails again", 3, error, {"b2", "b3"}, {retrying, retryFailed}},
      {"3 keeps it when it comes the second time", 3, "b1", {"b1", "b2", "b3"}, {retrying}},
  };
  for (const auto& c : cases) {
    fakes = FakeFetchers();
    fakes.service["http://img.test/1.jpg"] = error;
    // The fake gives this answer from the second request on, so it matters only under policy 3,
    // which asks again.
    fakes.serviceLater["http://img.test/1.jpg"] = c.later;
    fakes.service["http://img.test/2.jpg"] = "b2";
    fakes.service["http://img.test/3.jpg"] = "b3";
    options.SetMirrored({true, c.policy, 5});
    const item::ItemFetchers fetchers = fakes.Make();
    item::ItemContext context = Context(fetchers, false, page);
    FetchMainPictures(context);

    const std::vector<std::string> entries = Entries(context.record.picture);
    ASSERT_EQ(entries.size(), c.stored.size()) << c.name;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Entry positions count the listed pictures, while the log counts those found. When the
      // first of three is dropped, the log says 1/3 and 2.jpg takes position 0.
      EXPECT_EQ(entries[i].substr(32), ":1:" + std::to_string(i) + ":|;") << c.name;
      CheckFile(entries[i], c.stored[i]);
    }
    std::vector<std::string> failures;
    for (const std::string& line : fakes.logLines) {
      // The start and end lines have three blanks before the picture kind and the failure lines
      // only one, so this search picks out just the failures.
      if (line.find("个宝贝 宝贝主图") != std::string::npos) failures.push_back(line);
    }
    EXPECT_EQ(failures, c.failureLog) << c.name;
    // A dropped picture leaves no file behind.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(temp.path())) files += entry.path().extension() == ".tbi";
    EXPECT_EQ(files, c.stored.size()) << c.name;
    // Each case starts with an empty folder; otherwise the file count would include the previous
    // case's pictures.
    fs::remove_all(temp.path());
    fs::create_directories(temp.path());
  }
}

// The first part leaves blk.jpg without an answer, so policy 2 drops it and lists only red.jpg.
// The second part serves both pictures but makes the writing fail.
TEST_F(TbiPicturesTest, SalePicturesFollowThePolicyAndUnwritableFilesFail) {
  const std::string page =
      "<li data-value=\"1627207:28320\"><a style=\"background:url(//img.test/red.jpg_30x30.jpg) center no-repeat;\">"
      "<li data-value=\"1627207:28341\"><a style=\"background:url(//img.test/blk.jpg_30x30.jpg) center no-repeat;\">";
  const std::string blkDeleted = " 线程：3  第:2/7 个宝贝 销售属性图片 字节集为0 已经删除 2/2\r\n";
  options.SetMirrored({true, 2, 5});
  fakes.service["http://img.test/red.jpg"] = "red";
  const item::ItemFetchers fetchers = fakes.Make();
  item::ItemContext context = Context(fetchers, false, page);
  FetchSalePropertyPictures(context);
  std::vector<std::string> entries = Entries(context.record.picture);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].substr(32), ":2:0:1627207:28320|;");
  CheckFile(entries[0], "red");
  EXPECT_EQ(std::count(fakes.logLines.begin(), fakes.logLines.end(), blkDeleted), 1);

  // A file where the picture folder should be: every picture fails to be written.
  ASSERT_TRUE(app::WriteWholeFile(temp.path() / "in-the-way", "x"));
  for (const int policy : {1, 2}) {
    fakes = FakeFetchers();
    fakes.service["http://img.test/red.jpg"] = "red";
    fakes.service["http://img.test/blk.jpg"] = "blk";
    options.SetMirrored({true, policy, 5});
    const item::ItemFetchers moreFetchers = fakes.Make();
    item::ItemContext unwritable = Context(moreFetchers, false, page);
    // The parent of this folder is a regular file, so the folder can't be created.
    unwritable.pictureFolder = (temp.path() / "in-the-way" / "pictures").string();
    FetchSalePropertyPictures(unwritable);
    entries = Entries(unwritable.record.picture);
    // A picture that can't be written is handled like a failed download, even though its bytes
    // arrived: policy 1 keeps both entries, policy 2 drops both.
    EXPECT_EQ(entries.size(), policy == 1 ? 2u : 0u) << policy;
    const std::string notWritten = " 线程：3  第:2/7 个宝贝 销售属性图片 写入文件失败 1/2\r\n";
    const std::string outcome = policy == 1 ? " 线程：3  第:2/7 个宝贝 销售属性图片 字节集为0 保持不变 1/2\r\n"
                                            : " 线程：3  第:2/7 个宝贝 销售属性图片 字节集为0 已经删除 1/2\r\n";
    // The write failure must be logged first, with the policy's outcome on the very next line.
    const auto at = std::find(fakes.logLines.begin(), fakes.logLines.end(), notWritten);
    ASSERT_NE(at, fakes.logLines.end()) << policy;
    // Guards the dereference below in case the write failure is the last line logged.
    ASSERT_NE(at + 1, fakes.logLines.end()) << policy;
    EXPECT_EQ(*(at + 1), outcome) << policy;
  }
}

TEST_F(TbiPicturesTest, AMainPictureSearchGivenUpKeepsThePicturesFoundBefore) {
  // One long line: a picture, then thousands of start markers without an end marker.
  std::string page = "<img data-src=\"//img.test/1.jpg_50x50.jpg\">";
  while (page.size() < 120 * 1024) page += "<img data-src=\"x";
  fakes.service["http://img.test/1.jpg"] = "b1";
  const item::ItemFetchers fetchers = fakes.Make();
  item::ItemContext context = Context(fetchers, false, page);
  FetchMainPictures(context);
  const std::vector<std::string> entries = Entries(context.record.picture);
  ASSERT_EQ(entries.size(), 1u);
  CheckFile(entries[0], "b1");
  // The log must say that the search was not finished and that one picture had been found by then.
  EXPECT_EQ(std::count(fakes.logLines.begin(), fakes.logLines.end(),
                       " 线程：3  第:2/7 个宝贝 宝贝主图 查找未完成 已找到 1 张\r\n"),
            1);
}

TEST(PictureClockTest, MillisecondsSinceEightOClockLocalAndNeverReused) {
  // The count starts at 08:00 local time on 1 January 1970, so 1234 ms after that moment reads
  // 1234.
  const auto eight = app::FromLocalDateTime({1970, 1, 1, 8, 0, 0});
  EXPECT_EQ(PictureClockMillis(eight + std::chrono::milliseconds(1234)), 1234);
  const auto later = app::FromLocalDateTime({2016, 2, 18, 9, 5, 7});
  // Only the remainder is compared: the distance between the two local times is whole seconds,
  // which leaves the added 5 ms.
  EXPECT_EQ(PictureClockMillis(later + std::chrono::milliseconds(5)) % 1000, 5);

  // The counter outlives each test, so the base is set 1,000,000 ms ahead of the present, beyond
  // the numbers that the fixture's fixed past clock leads to.
  const long long base = PictureClockMillis(std::chrono::system_clock::now()) + 1000000;
  // The result is the larger of the reading and the last number plus one. These calls depend on
  // their order: base, base + 1, then base + 2 for the earlier reading, and base + 10 once the
  // clock is ahead again.
  EXPECT_EQ(NextPictureMillis(base), base);
  EXPECT_EQ(NextPictureMillis(base), base + 1);       // the same reading again
  EXPECT_EQ(NextPictureMillis(base - 50), base + 2);  // a clock that went back
  EXPECT_EQ(NextPictureMillis(base + 10), base + 10);
  // The parts are joined without separators before hashing, so 5, "ab" and "42" become "5ab42".
  EXPECT_EQ(TbiPictureName(5, "ab", "42"), text::Md5Hex("5ab42"));
}

}  // namespace
}  // namespace pelgrane::media
