// The category property data: the 30-day, 700-byte cache, the three sources in order with the
// report after the lookup service, the archive member taken by its plain name, the capped
// gzip and ZIP readers, and the archive file-name parameter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "stages/archive_name.h"
#include "stages/category_cache.h"
#include "stages/category_props.h"
#include "stages/compressed_answers.h"
#include "support/temp_folder.h"
#include "text/charset.h"
#include "world/gzip_body.h"
#include "world/world_sale_answers.h"

namespace pelgrane::stages {
namespace {

namespace fs = std::filesystem;
using pelgrane::testing::ReadFile;
using std::chrono::hours;
using world::Gzip;

const std::string kSale = std::string(PELGRANE_FIXTURES) + "/sale/";

// A recorded answer: the bytes, and whether they are a whole 2xx answer (not one cut short, not
// an error page).
struct Answer {
  std::string prefix;
  std::string body;
  bool whole = true;
};

// Answers by path prefix; records every address asked for.
class CategorySourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    endpoints_.openToolsHost = "tools.test";
    endpoints_.makerServiceHost = "maker.test";
    endpoints_.categoryLookupHost = "lookup.test";
    endpoints_.makerArchiveSecret = "s3cret";
    const auto find = [this](const std::string& address) -> const Answer* {
      asked_.push_back(address);
      for (const Answer& answer : answers_) {
        if (address.rfind(answer.prefix, 0) == 0) return &answer;
      }
      return nullptr;
    };
    fetchers_.serviceGet = [find](const std::string& address) {
      const Answer* answer = find(address);
      return answer != nullptr ? answer->body : std::string();
    };
    fetchers_.serviceGetComplete = [find](const std::string& address) -> std::optional<std::string> {
      const Answer* answer = find(address);
      if (answer == nullptr || !answer->whole) return std::nullopt;
      return answer->body;
    };
    context_.endpoints = &endpoints_;
    context_.fetchers = &fetchers_;
    context_.engineLock = &lock_;
    context_.itemId = "77";
    context_.categoryCacheFolder = folder_.path() / "options";
    context_.categoryMemory = &memory_;
    context_.now = [this] { return now_; };
  }

  std::string Load(const std::string& cid) {
    context_.record.cid = cid;
    asked_.clear();
    LoadCategoryProps(context_);
    return context_.categoryProps;
  }
  std::string Kinds() const {
    std::string kinds;
    for (const std::string& address : asked_) {
      if (address.find("/apitools/") != std::string::npos) kinds += "tool ";
      if (address.find("/down.php") != std::string::npos) kinds += "archive ";
      if (address.find("/cat2.aspx") != std::string::npos) kinds += "lookup ";
      if (address.find("/mem.php") != std::string::npos) kinds += "report ";
    }
    return kinds;
  }
  fs::path CacheFile(const std::string& cid) { return context_.categoryCacheFolder / (cid + ".txt"); }
  void WriteCache(const std::string& cid, std::size_t bytes, hours age) {
    fs::create_directories(context_.categoryCacheFolder);
    std::ofstream(CacheFile(cid), std::ios::binary) << std::string(bytes, 'c');
    fs::last_write_time(CacheFile(cid), std::chrono::file_clock::from_sys(now_ - age));
  }

  pelgrane::testing::TempFolder folder_;
  item::EngineEndpoints endpoints_;
  item::ItemFetchers fetchers_;
  std::mutex lock_;
  std::map<std::string, std::string> memory_;  // the run's; cleared where a case stands for a run of its own
  item::ItemContext context_;
  // Whole seconds: a file time keeps them exactly on every system (Windows keeps 100 ns ticks),
  // so "exactly 30 days old" stays exact once written and read back.
  std::chrono::system_clock::time_point now_ =
      std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  std::vector<Answer> answers_;
  std::vector<std::string> asked_;
};

TEST_F(CategorySourcesTest, CacheAgeAndSize) {
  const std::string fresh(900, 'f');
  answers_ = {{"http://tools.test/apitools/ajax_props.do?act=props&cid=", fresh}};
  const struct {
    const char* name;
    std::size_t bytes;
    hours age;
    bool used;
  } cases[] = {
      {"699 bytes written yesterday", 699, hours(24), false},
      {"700 bytes written 29 days ago", 700, hours(24 * 29), true},
      {"700 bytes written 31 days ago", 700, hours(24 * 31), false},
      {"exactly 30 days old", 800, hours(24 * 30), true},
  };
  for (const auto& c : cases) {
    memory_.clear();
    WriteCache("50", c.bytes, c.age);
    const std::string data = Load("50");
    EXPECT_EQ(data, c.used ? std::string(c.bytes, 'c') : fresh) << c.name;
    EXPECT_EQ(Kinds(), c.used ? "" : "tool ") << c.name;
    if (!c.used) {
      EXPECT_EQ(ReadFile(CacheFile("50")), fresh) << c.name;
    }
  }
}

TEST_F(CategorySourcesTest, ToolErrorLeadsToTheArchiveByItsPlainMemberName) {
  const std::string isv = "{\"error_response\":{\"msg\":\"Insufficient isv permissions\"}}";
  answers_ = {{"http://tools.test/", isv},
              {"http://maker.test/pkvw_api/down.php?un=", ReadFile(kSale + "archive/50012345.txt.zip")}};
  const std::string data = Load("50012345");
  EXPECT_EQ(Kinds(), "tool archive ");
  // The member "../../50012345.txt" lands as options/50012345.txt and nowhere else.
  const std::string member = ReadFile(CacheFile("50012345"));
  EXPECT_NE(member.find("\"pid\":2043183"), std::string::npos);
  EXPECT_EQ(data, text::Utf8ToGbk(member));
  EXPECT_FALSE(fs::exists(folder_.path() / "50012345.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(context_.categoryCacheFolder), fs::directory_iterator()), 1);

  // The parameter is the enciphered "<cid>.txt.zip" under today's key.
  const std::string un = asked_[1].substr(asked_[1].find("un=") + 3);
  EXPECT_EQ(world::DecipherArchiveParameter(un, "s3cret", ArchiveKeyDate(now_)), "50012345.txt.zip");
}

TEST_F(CategorySourcesTest, ArchiveWithoutTheFileLeadsToLookupAndReport) {
  const std::string lookup = text::Utf8ToGbk("{\"name_alias\":\"原味\",\"pid\":1}") + std::string(800, ' ');
  for (const std::string& toolAnswer :
       {std::string("<html>502 Bad Gateway</html>"), std::string("Insufficient isv permissions")}) {
    answers_ = {{"http://tools.test/", toolAnswer},
                {"http://maker.test/pkvw_api/down.php", ReadFile(kSale + "archive/50012345.txt.zip")},
                {"http://lookup.test/cat2.aspx?cid=61", Gzip(lookup)}};
    fs::remove(CacheFile("61"));
    memory_.clear();
    EXPECT_EQ(Load("61"), lookup);
    EXPECT_EQ(Kinds(), "tool archive lookup report ");
    EXPECT_EQ(asked_.back(), "http://maker.test/pkvw_api/mem.php?id=77&cid=61");
    EXPECT_EQ(ReadFile(CacheFile("61")), text::GbkToUtf8(lookup));
  }
}

TEST_F(CategorySourcesTest, FailedSourcesGiveEmptyDataAndNoCacheFile) {
  answers_ = {{"http://tools.test/", "Insufficient isv permissions"}};
  EXPECT_EQ(Load("62"), "");
  EXPECT_EQ(Kinds(), "tool archive lookup report ");
  EXPECT_FALSE(fs::exists(CacheFile("62"))) << "neither the error answer nor empty data is cached";
  // The next item of the run does not wait for three failing sources again (nor report again);
  // a new run asks again.
  EXPECT_EQ(Load("62"), "");
  EXPECT_EQ(Kinds(), "");
  memory_.clear();
  EXPECT_EQ(Load("62"), "");
  EXPECT_EQ(Kinds(), "tool archive lookup report ");
}

// An answer cut short or with an error status is no source's answer: it is neither cached nor
// used, and the next source is asked.
TEST_F(CategorySourcesTest, AnswerThatIsNotWholeLeadsToTheNextSource) {
  const std::string cid = "50012345";
  const std::string archive = ReadFile(kSale + "archive/50012345.txt.zip");
  const std::string lookup = text::Utf8ToGbk("{\"name_alias\":\"原味\",\"pid\":1}") + std::string(800, ' ');
  const std::string isv = "Insufficient isv permissions";
  const std::string member = *ZipMemberByPlainName(archive, cid + ".txt");
  const struct {
    const char* name;
    std::vector<Answer> answers;
    std::string kinds;
    std::optional<std::string> cached;  // UTF-8; nothing: no cache file
  } cases[] = {
      {"tool cut short",
       {{"http://tools.test/", std::string(900, 'x'), false}, {"http://maker.test/pkvw_api/down.php", archive}},
       "tool archive ",
       member},
      {"archive cut short",
       {{"http://tools.test/", isv},
        {"http://maker.test/pkvw_api/down.php", archive, false},
        {"http://lookup.test/", Gzip(lookup)}},
       "tool archive lookup report ",
       text::GbkToUtf8(lookup)},
      {"lookup cut short",
       {{"http://tools.test/", isv}, {"http://lookup.test/", Gzip(lookup), false}},
       "tool archive lookup report ",
       std::nullopt},
  };
  for (const auto& c : cases) {
    answers_ = c.answers;
    memory_.clear();
    fs::remove(CacheFile(cid));
    EXPECT_EQ(Load(cid), text::Utf8ToGbk(c.cached.value_or(""))) << c.name;
    EXPECT_EQ(Kinds(), c.kinds) << c.name;
    EXPECT_EQ(fs::exists(CacheFile(cid)), c.cached.has_value()) << c.name;
    if (c.cached) {
      EXPECT_EQ(ReadFile(CacheFile(cid)), *c.cached) << c.name;
    }
  }
}

// A complete answer too short for the cache file's rule is kept for the rest of the run, so the
// next item of the category does not ask (while holding engineLock) again; a new run asks again.
TEST_F(CategorySourcesTest, CompleteAnswerIsKeptForTheRun) {
  const std::string shortAnswer = "{\"name_alias\":\"S\",\"pid\":20509}";
  answers_ = {{"http://tools.test/", shortAnswer}};
  EXPECT_EQ(Load("64"), shortAnswer);
  EXPECT_EQ(Kinds(), "tool ");
  EXPECT_EQ(Load("64"), shortAnswer);
  EXPECT_EQ(Kinds(), "") << "the second item of the run asked again";
  EXPECT_EQ(ReadFile(CacheFile("64")), shortAnswer);

  memory_.clear();
  EXPECT_EQ(Load("64"), shortAnswer);
  EXPECT_EQ(Kinds(), "tool ") << "a short cache file is not valid for a new run";
}

TEST_F(CategorySourcesTest, CidThatIsNotDecimalNeverNamesAFile) {
  answers_ = {{"http://tools.test/", std::string(900, 'x')}};
  for (const std::string cid : {"../x", "12a", "", "1 2"}) {
    EXPECT_EQ(Load(cid), std::string(900, 'x')) << cid;
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].find(' '), std::string::npos);
    EXPECT_EQ(asked_[0].find("../"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(context_.categoryCacheFolder));
  EXPECT_EQ(QueryValue("../x y"), "..%2Fx%20y");
}

TEST(CompressedAnswersTest, CapsBrokenStreamsAndMissingMembers) {
  const std::string zeros(200000, '\0');
  EXPECT_EQ(InflateGzip(Gzip(zeros)).value_or("?"), zeros);
  EXPECT_FALSE(InflateGzip(Gzip(zeros), 100000)) << "a stream past the cap gives nothing";
  EXPECT_FALSE(InflateGzip(Gzip(zeros).substr(0, 40))) << "truncated";
  EXPECT_FALSE(InflateGzip("plain text"));
  EXPECT_FALSE(InflateGzip(""));

  const std::string archive = ReadFile(kSale + "archive/50012345.txt.zip");
  EXPECT_TRUE(ZipMemberByPlainName(archive, "50012345.txt"));
  EXPECT_EQ(ZipMemberByPlainName(archive, "readme.txt").value_or(""), "category archive\n");
  EXPECT_FALSE(ZipMemberByPlainName(archive, "50012345.txt", 100)) << "a member past the cap gives nothing";
  EXPECT_FALSE(ZipMemberByPlainName(archive, "12.txt"));
  EXPECT_FALSE(ZipMemberByPlainName(archive.substr(0, 60), "50012345.txt")) << "broken archive";
  EXPECT_FALSE(ZipMemberByPlainName("no zip", "50012345.txt"));
}

TEST(ArchiveNameTest, UpperCaseHexThatOnlyTheDaysKeyOpens) {
  const std::string hex = EncipherArchiveName("50012345.txt.zip", "s3cret", "20261215");
  EXPECT_EQ(hex.size(), 64u) << "16 bytes of name and a block of padding";
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(DecipherArchiveName(hex, "s3cret", "20261215").value_or(""), "50012345.txt.zip");
  EXPECT_NE(DecipherArchiveName(hex, "s3cret", "20261216").value_or(""), "50012345.txt.zip");
  EXPECT_NE(EncipherArchiveName("50012345.txt.zip", "other", "20261215"), hex);
  EXPECT_EQ(ArchiveKeyDate(std::chrono::sys_days{std::chrono::year(2026) / 1 / 2} + hours(23)), "20260102");
}

}  // namespace
}  // namespace pelgrane::stages
