/*
 * Runs LocaliseDescriptionPictures on an item whose downloads are answered from tables, then
 * compares the rewritten description and mobile description, the files on disk, the requests made
 * and the log. The fixture's Run builds the context, makes the passes and copies the record back
 * for the checks. Fakes, options and the picture folder outlive a Run, so the tests that loop over
 * cases reset the fakes and delete the folder before each one. RewriteAddresses, which swaps
 * addresses for their replacements, is also tested directly on raw bytes.
 */
#include "media/description_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/whole_file.h"
#include "media/picture_type.h"
#include "media_test_support.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"
#include "text/md5_hex.h"

namespace pelgrane::media {
namespace {

namespace fs = std::filesystem;
using testing::ContextFor;
using testing::FakeFetchers;
using testing::G;

// The lengths are given because the bytes contain zeros; built from the bare literal, the string
// would end at the first one.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + "jpeg data";
const std::string kPng = std::string("\x89PNG\r\n\x1A\n\x00\x00", 10) + "png data";
const std::string kTiff = std::string("II*\x00\x08\x00", 6) + "tiff data";
const std::string kHtml404 = "<html><head><title>404 Not Found</title></head></html>";
const std::string kHtmlOther = "<html><body>moved elsewhere</body></html>";

std::string Digits(const std::string& address) { return text::Md5Hex(address, true); }

class DescriptionPicturesTest : public ::testing::Test {
 protected:
  // Runs the passes on the item "连衣裙 A/B" with the given texts; answers from `fakes`.
  void Run(const std::string& description, const std::string& wireless = "<wapDesc></wapDesc>",
           const std::string& title = G("连衣裙 A/B")) {
    const item::ItemFetchers fetchers = fakes.Make();
    const item::EngineEndpoints hosts;
    item::ItemContext context = ContextFor(fakes, fetchers, hosts, &options);
    context.pictureFolder = platform::Utf8FromPath(pictures);  // as the engine hands it over
    context.record.title = title;
    context.record.description = description;
    context.record.wireless_desc = wireless;
    LocaliseDescriptionPictures(context);
    // The passes change the context's record, which ends with this function, so the result is kept
    // in the fixture.
    record = context.record;
  }
  // The policy decides what happens to an address whose picture failed: 1 keeps it, 2 removes it,
  // 3 fetches once more and removes it if that fails too, and any other value leaves it alone.
  void SetPolicy(int policy, bool download = true) { options.SetMirrored({download, policy, 5}); }

  // Where a picture lands, as the descriptions name it (GBK) and on disk.
  std::string Reference(const std::string& name) { return G(platform::Utf8FromPath(itemFolder) + "/") + name; }
  std::string FileUrl(const std::string& name) { return FileUrlOf(Reference(name)); }
  // "file://" and the path, whose leading "/" is the URL's third slash (file:///C:/… on Windows).
  static std::string FileUrlOf(const std::string& path) {
    return std::string("file://") + (path.starts_with("/") ? "" : "/") + path;
  }

  // The order of these members matters: each path is built from the one declared before it.
  pelgrane::testing::TempFolder temp;
  fs::path pictures = temp.path() / "csv1";
  // The title "连衣裙 A/B" without its space and slash, which do not go into the folder's name.
  fs::path itemFolder = pictures / platform::PathFromUtf8("连衣裙AB");
  app::LiveOptions options;
  FakeFetchers fakes;
  package::ItemRecord record;
};

// The first engine is asked once in each case. Its answer is taken when the type is a known short
// one; a long type, an unknown type or an empty answer sends the same address to the second
// engine, whose answer then counts. The blank GIF is a failure straight away, without a second
// request.
TEST_F(DescriptionPicturesTest, TypeDecidesTheNameAndWhetherToFetchAgain) {
  SetPolicy(1);
  const struct {
    const char* name;
    std::string com, service;  // answers of the two engines
    std::vector<std::string> serviceCalls;
    std::string type;  // "" when the picture counts as failed
  } cases[] = {
      {"jpeg once", kJpeg, "", {}, "jpg"},
      {"png is 20 characters: once", kPng, "", {}, "png"},
      {"tiff is 21 characters: fetched again", kTiff, kTiff, {"http://img.test/p"}, "tiff"},
      {"unknown answer fetched again, then a jpeg", kHtmlOther, kJpeg, {"http://img.test/p"}, "jpg"},
      {"html error page twice", kHtml404, kHtml404, {"http://img.test/p"}, ""},
      {"html page without 404 is kept", kHtmlOther, kHtmlOther, {"http://img.test/p"}, "3C68746D6C.JPG"},
      {"blank gif", std::string(BlankGif()), "", {}, ""},
      {"nothing from either", "", "", {"http://img.test/p"}, ""},
  };
  for (const auto& c : cases) {
    fakes = FakeFetchers();
    fakes.com["http://img.test/p"] = c.com;
    fakes.service["http://img.test/p"] = c.service;
    // The cases share one address and so one file stem; a file left by the case before would spoil
    // the check for an empty folder.
    fs::remove_all(pictures);
    Run("<IMG src=\"\"http://img.test/p\"\">");
    EXPECT_EQ(fakes.comCalls, std::vector<std::string>{"http://img.test/p"}) << c.name;
    EXPECT_EQ(fakes.serviceCalls, c.serviceCalls) << c.name;
    const std::string file = Digits("img.test/p") + "." + c.type;
    if (c.type.empty()) {
      EXPECT_EQ(record.description, "<IMG src=\"\"http://img.test/p\"\">") << c.name;
      // is_empty throws on a missing path, so this also shows that the item's folder is made even
      // when no picture lands in it.
      EXPECT_TRUE(fs::is_empty(itemFolder)) << c.name;
    } else {
      EXPECT_EQ(record.description, "<IMG src=\"\"" + FileUrl(file) + "\"\">") << c.name;
      // When the second engine was asked, its bytes are the ones saved: in the "then a jpeg" case
      // the file holds the JPEG and not the HTML that came first.
      EXPECT_EQ(pelgrane::testing::ReadFile(itemFolder / file), c.service.empty() ? c.com : c.service) << c.name;
    }
  }
}

TEST_F(DescriptionPicturesTest, FailurePolicies) {
  // Two IMG pictures around a td background. x.jpg and y.jpg fail and ok.png between them
  // succeeds, which shows that a failure does not stop the pictures after it.
  const std::string description =
      "<IMG src=\"\"http://img.test/x.jpg\"\"><IMG src=\"\"http://img.test/ok.png\"\">"
      "<td background=\"\"http://img.test/y.jpg\"\">";
  const std::string okName = Digits("img.test/ok.png") + ".png";
  const std::string okRef = "<IMG src=\"\"" + FileUrl(okName) + "\"\">";
  const std::string y = Digits("img.test/y.jpg") + ".jpg";
  // The counters run per pass: the two IMG pictures are 1/2 and 2/2, and the background starts
  // again at 1/1.
  const std::string downloading1 = " 线程：3  正在下载第:2/7 个宝贝 描述图片 1/2\r\n";
  const std::string downloading2 = " 线程：3  正在下载第:2/7 个宝贝 描述图片 2/2\r\n";
  const std::string downloadingC = " 线程：3  正在下载第:2/7 个宝贝 描述图片 1/1\r\n";
  const struct {
    const char* name;
    int policy;
    bool laterGood;  // the failing pictures succeed when asked again
    std::string description;
    std::vector<std::string> log;
  } cases[] = {
      {"1 keeps the address, logs nothing",
       1,
       false,
       "<IMG src=\"\"http://img.test/x.jpg\"\">" + okRef + "<td background=\"\"http://img.test/y.jpg\"\">",
       {downloading1, downloading2, downloadingC}},
      {"2 removes the address",
       2,
       false,
       "<IMG src=\"\"\"\">" + okRef + "<td background=\"\"\"\">",
       {downloading1, " 线程：3  第:2/7 个宝贝 描述图片 字节集为0 已经删除 1/2\r\n", downloading2, downloadingC,
        " 线程：3  第:2/7 个宝贝 描述图片 字节集为0 已经删除 1/1\r\n"}},
      {"3 retries, then removes; only the background pass says so",
       3,
       false,
       "<IMG src=\"\"\"\">" + okRef + "<td background=\"\"\"\">",
       {downloading1, " 线程：3  第:2/7 个宝贝 描述图片 字节集为0 正在重新下载 1/2\r\n", downloading2, downloadingC,
        " 线程：3  第:2/7 个宝贝 描述图片 字节集为0 正在重新下载 1/1\r\n",
        " 线程：3  第:2/7 个宝贝 描述图片 字节集为0 重新下载失败===已经删除图片 1/1\r\n"}},
      {"3 with a picture that fails once, then succeeds",
       3,
       true,
       "<IMG src=\"\"" + FileUrl(Digits("img.test/x.jpg") + ".jpg") + "\"\">" + okRef + "<td background=\"\"" +
           FileUrl(y) + "\"\">",
       {downloading1, " 线程：3  第:2/7 个宝贝 描述图片 字节集为0 正在重新下载 1/2\r\n", downloading2, downloadingC,
        " 线程：3  第:2/7 个宝贝 描述图片 字节集为0 正在重新下载 1/1\r\n"}},
      {"any other value does nothing",
       0,
       false,
       "<IMG src=\"\"http://img.test/x.jpg\"\">" + okRef + "<td background=\"\"http://img.test/y.jpg\"\">",
       {downloading1, downloading2, downloadingC}},
  };
  for (const auto& c : cases) {
    fakes = FakeFetchers();
    fakes.com["http://img.test/ok.png"] = kPng;
    // Two ways to fail, a blank GIF for x.jpg and an empty answer for y.jpg. Both are logged with
    // the same words and treated alike by each policy.
    fakes.com["http://img.test/x.jpg"] = std::string(BlankGif());
    fakes.com["http://img.test/y.jpg"] = "";
    if (c.laterGood) {
      // `comLater` answers the repeated request, so only a policy that asks again gets to see the
      // JPEG.
      fakes.comLater["http://img.test/x.jpg"] = kJpeg;
      fakes.comLater["http://img.test/y.jpg"] = kJpeg;
    }
    SetPolicy(c.policy);
    fs::remove_all(pictures);
    Run(description);
    EXPECT_EQ(record.description, c.description) << c.name;
    EXPECT_EQ(fakes.logLines, c.log) << c.name;
    EXPECT_TRUE(fs::exists(itemFolder / okName)) << c.name;
    // y.jpg reaches the disk only when its retry succeeds; no other outcome may leave a file under
    // its name.
    EXPECT_EQ(fs::exists(itemFolder / y), c.laterGood) << c.name;
  }
}

TEST_F(DescriptionPicturesTest, MobilePicturesGetAPlainPathAndAmpersandsAreUnescaped) {
  SetPolicy(3);
  // The table holds the address with a plain "&", while the text carries "&amp;". The picture is
  // found only if the address is unescaped before the request, yet the file name comes from the
  // escaped form.
  fakes.com["http://img.test/m.jpg?a=1&b=2"] = kJpeg;
  Run("",
      "<wapDesc><img>http://img.test/m.jpg?a=1&amp;b=2</img><IMG>HTTP://img.test/m.jpg?a=1&amp;b=2</IMG></wapDesc>");
  // Named after the address as found; the second match (other letter case) was replaced by the first.
  const std::string name = Digits("img.test/m.jpg?a=1&amp;b=2") + ".jpg";
  EXPECT_EQ(record.wireless_desc,
            "<wapDesc><img>" + Reference(name) + "</img><IMG>" + Reference(name) + "</IMG></wapDesc>");
  EXPECT_EQ(fakes.comCalls.size(), 2u);  // downloaded once per match
  EXPECT_EQ(pelgrane::testing::ReadFile(itemFolder / name), kJpeg);
}

TEST_F(DescriptionPicturesTest, NoFolderWithoutDownloadOrWithoutPictures) {
  fakes.com["http://img.test/a.jpg"] = kJpeg;
  const std::string withPicture = "<IMG src=\"\"http://img.test/a.jpg\"\">";
  // With downloading off the failure policy has no say: both texts stay as they are, nothing is
  // requested and even the picture folder is not made.
  SetPolicy(3, false);
  Run(withPicture, "<wapDesc><img>http://img.test/a.jpg</img></wapDesc>");
  EXPECT_EQ(record.description, withPicture);
  EXPECT_EQ(record.wireless_desc, "<wapDesc><img>http://img.test/a.jpg</img></wapDesc>");
  EXPECT_TRUE(fakes.comCalls.empty());
  EXPECT_FALSE(fs::exists(pictures));

  SetPolicy(3, true);
  // Downloading is on again, but "local.png" has no http address and does not count as a picture,
  // so there is no folder and no log line either.
  Run("<p>text only, <img src=\"\"local.png\"\"></p>");
  EXPECT_FALSE(fs::exists(pictures));
  EXPECT_TRUE(fakes.logLines.empty());
}

TEST_F(DescriptionPicturesTest, EmptyTitlePutsPicturesIntoThePictureFolder) {
  SetPolicy(1);
  fakes.com["http://img.test/a.jpg"] = kJpeg;
  // An empty title gives no folder name, so the file lands directly in `pictures`. The expected
  // address is built by hand because Reference would put the item's folder into it.
  Run("<IMG src=\"\"http://img.test/a.jpg\"\">", "<wapDesc></wapDesc>", "");
  const std::string name = Digits("img.test/a.jpg") + ".jpg";
  EXPECT_EQ(pelgrane::testing::ReadFile(pictures / name), kJpeg);
  EXPECT_EQ(record.description,
            "<IMG src=\"\"" + FileUrlOf(G(platform::Utf8FromPath(pictures)) + "/" + name) + "\"\">");
}

TEST_F(DescriptionPicturesTest, AnAddressIsReplacedOnlyWhereItStandsWhole) {
  // A picture and its size-suffixed form, and an address carried inside another one (which
  // fails: policy 1 keeps it whole, policy 2 removes it whole).
  const std::string a = "http://h.test/a.jpg", sized = a + "_400x400.jpg", carried = "http://p.test/?u=" + a;
  // `sized` begins with the whole of `a`, and `carried` ends with it. Each is an address of its
  // own with its own file name, so replacing one must not touch the text of another.
  const std::string aName = Digits("h.test/a.jpg") + ".jpg", sizedName = Digits("h.test/a.jpg_400x400.jpg") + ".jpg";
  const struct {
    const char* name;
    int policy;
    // Whether `a` can be downloaded; `sized` succeeds in both cases and `carried` has no answer in
    // either.
    bool aGood;
    std::string description, wireless;
  } cases[] = {
      {"both good", 1, true,
       "<IMG src=\"\"" + FileUrl(aName) + "\"\"><IMG src=\"\"" + FileUrl(sizedName) + "\"\"><IMG src=\"\"" + carried +
           "\"\"><td background=\"\"" + FileUrl(sizedName) + "\"\">",
       "<wapDesc><img>" + Reference(sizedName) + "</img><img>" + Reference(aName) + "</img></wapDesc>"},
      {"the short one removed, the long one kept", 2, false,
       "<IMG src=\"\"\"\"><IMG src=\"\"" + FileUrl(sizedName) + "\"\"><IMG src=\"\"\"\"><td background=\"\"" +
           FileUrl(sizedName) + "\"\">",
       "<wapDesc><img>" + Reference(sizedName) + "</img><img></img></wapDesc>"},
  };
  for (const auto& c : cases) {
    fakes = FakeFetchers();
    fakes.com[a] = c.aGood ? kJpeg : "";
    fakes.com[sized] = kJpeg;
    SetPolicy(c.policy);
    fs::remove_all(pictures);
    Run("<IMG src=\"\"" + a + "\"\"><IMG src=\"\"" + sized + "\"\"><IMG src=\"\"" + carried +
            "\"\"><td background=\"\"" + sized + "\"\">",
        "<wapDesc><img>" + sized + "</img><img>" + a + "</img></wapDesc>");
    EXPECT_EQ(record.description, c.description) << c.name;
    EXPECT_EQ(record.wireless_desc, c.wireless) << c.name;
    EXPECT_EQ(fs::exists(itemFolder / aName), c.aGood) << c.name;
    EXPECT_TRUE(fs::exists(itemFolder / sizedName)) << c.name;
  }
}

TEST_F(DescriptionPicturesTest, APictureThatCannotBeWrittenIsAFailedPicture) {
  // A file where the item's folder should be: neither the folder nor its pictures can be made.
  const std::string description = "<IMG src=\"\"http://img.test/x.jpg\"\">";
  const std::string wireless = "<wapDesc><img>http://img.test/x.jpg</img></wapDesc>";
  // The description and the mobile text are separate passes with one picture each, so both log 1/1
  // and the expected lines come twice.
  const std::string downloading = " 线程：3  正在下载第:2/7 个宝贝 描述图片 1/1\r\n";
  const std::string notWritten = " 线程：3  第:2/7 个宝贝 描述图片 写入文件失败 1/1\r\n";
  const std::string deleted = " 线程：3  第:2/7 个宝贝 描述图片 字节集为0 已经删除 1/1\r\n";
  const std::string retrying = " 线程：3  第:2/7 个宝贝 描述图片 字节集为0 正在重新下载 1/1\r\n";
  const struct {
    const char* name;
    int policy;
    std::string description, wireless;
    std::vector<std::string> log;
    // Requests over both passes: one per pass under policies 1 and 2, and two per pass under 3,
    // where the retry downloads again although only the writing failed.
    std::size_t downloads;
  } cases[] = {
      {"1 keeps the remote address", 1, description, wireless, {downloading, notWritten, downloading, notWritten}, 2},
      {"2 removes it",
       2,
       "<IMG src=\"\"\"\">",
       "<wapDesc><img></img></wapDesc>",
       {downloading, notWritten, deleted, downloading, notWritten, deleted},
       2},
      {"3 tries once more, then removes it",
       3,
       "<IMG src=\"\"\"\">",
       "<wapDesc><img></img></wapDesc>",
       {downloading, notWritten, retrying, notWritten, downloading, notWritten, retrying, notWritten},
       4},
  };
  for (const auto& c : cases) {
    fakes = FakeFetchers();
    // The download itself succeeds, so the failures below come from writing alone.
    fakes.com["http://img.test/x.jpg"] = kJpeg;
    SetPolicy(c.policy);
    fs::remove_all(pictures);
    // The parent must exist before a plain file can be put where the item's folder belongs.
    fs::create_directories(pictures);
    ASSERT_TRUE(app::WriteWholeFile(itemFolder, "in the way"));
    Run(description, wireless);
    EXPECT_EQ(record.description, c.description) << c.name;
    EXPECT_EQ(record.wireless_desc, c.wireless) << c.name;
    EXPECT_EQ(fakes.logLines, c.log) << c.name;
    EXPECT_EQ(fakes.comCalls.size(), c.downloads) << c.name;
  }
}

TEST_F(DescriptionPicturesTest, ASearchGivenUpKeepsThePicturesFoundBeforeAndSaysSo) {
  // One long line: a picture, then thousands of <IMG tags without an http source, each of which
  // the pattern follows to the end of the line.
  SetPolicy(1);
  fakes.com["http://img.test/a.jpg"] = kJpeg;
  // Each "<IMG a>" is 7 characters, so the loop adds about 17,500 of them, with no line break to
  // end a search early. Following each tag to the end of the line makes the work grow with the
  // square of the length, until the search is given up.
  std::string tail;
  while (tail.size() < 120 * 1024) tail += "<IMG a>";
  Run("<IMG src=\"\"http://img.test/a.jpg\"\">" + tail);
  const std::string name = Digits("img.test/a.jpg") + ".jpg";
  // The picture found before that point is still replaced, and the tail comes back unchanged.
  EXPECT_EQ(record.description, "<IMG src=\"\"" + FileUrl(name) + "\"\">" + tail);
  EXPECT_EQ(pelgrane::testing::ReadFile(itemFolder / name), kJpeg);
  // The first line says that the search was not finished and 1 picture was found; the download
  // then runs as usual and counts 1/1.
  EXPECT_EQ(fakes.logLines, (std::vector<std::string>{" 线程：3  第:2/7 个宝贝 描述图片 查找未完成 已找到 1 张\r\n",
                                                      " 线程：3  正在下载第:2/7 个宝贝 描述图片 1/1\r\n"}));
}

TEST(RewriteAddressesTest, OnePassByCharacters) {
  // The first address is the beginning of the second, the third is replaced by nothing, and the
  // fourth ends in the lead byte of a double-byte character.
  const std::vector<AddressRewrite> rewrites = {{"http://a.test/1.jpg", "L1"},
                                                {"http://a.test/1.jpg_b", "L2"},
                                                {"http://b.test/2.jpg", ""},
                                                {"http://d.test/\xB0", "L3"}};
  // The terminator for these rows is a double quote. It ends an address but stays in the text, so
  // the third address followed by a quote leaves just the quote. The end of the text does not
  // count as a terminator. Addresses match whatever their letter case: in the first row both
  // spellings become L1.
  const struct {
    std::string text, result;
  } cases[] = {
      {"x \"http://a.test/1.jpg\" y HTTP://A.TEST/1.JPG\" z", "x \"L1\" y L1\" z"},
      // Only an address that stands whole up to the terminator: a longer address that begins
      // with a shorter one is the longer one's.
      {"http://a.test/1.jpg_b\"", "L2\""},
      {"http://a.test/1.jpg_400x400.jpg\"", "http://a.test/1.jpg_400x400.jpg\""},
      {"http://a.test/1.jpg", "http://a.test/1.jpg"},
      // Nor the tail of an address that carries it as a parameter.
      {"\"http://p.test/?u=http://a.test/1.jpg\"", "\"http://p.test/?u=http://a.test/1.jpg\""},
      {"\"http://p.test/http://a.test/1.jpg\"", "\"http://p.test/http://a.test/1.jpg\""},
      {"<http://b.test/2.jpg\">", "<\">"},
      {"http://c.test/3.jpg\"", "http://c.test/3.jpg\""},
      // A double-byte character whose second byte is "h" never starts a match.
      {G("乭") + "ttp://a.test/1.jpg\"", G("乭") + "ttp://a.test/1.jpg\""},
      // After a run of lead bytes the parity decides; "\xB0h" is one character.
      {"\xB0http://a.test/1.jpg\"", "\xB0http://a.test/1.jpg\""},
      {"\xB0\xB0http://a.test/1.jpg\"", "\xB0\xB0L1\""},
      // A Chinese character whose second byte is a letter stands before a whole address.
      {G("乭") + "http://a.test/1.jpg\"", G("乭") + "L1\""},
      {"\xB0" + G("乭") + "http://a.test/1.jpg\"", "\xB0" + G("乭") + "http://a.test/1.jpg\""},
      // An address ending in a lead byte takes it alone, and the walk goes on from the byte
      // after it.
      {"http://d.test/\xB0\"http://a.test/1.jpg\"", "L3\"L1\""},
      {"x\xB0http://d.test/\xB0\""
       "http://b.test/2.jpg\"",
       "x\xB0http://d.test/\xB0\""
       "\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RewriteAddresses(c.text, rewrites, "\""), c.result) << c.text;
  // Without rewrites the text comes back as it was.
  EXPECT_EQ(RewriteAddresses("keep", {}, "\""), "keep");
  // The terminator is compared with letter case ignored.
  EXPECT_EQ(RewriteAddresses("<img>http://a.test/1.jpg</IMG><img>http://a.test/1.jpg_b</img>", rewrites, "</img>"),
            "<img>L1</IMG><img>L2</img>");
}

}  // namespace
}  // namespace pelgrane::media
