// The category sources over the real network layer against the loopback world, including a
// lookup answer that is a gzip bomb, an archive that breaks off, and answers cut short or with
// an error status, which are never cached.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/network_fetchers.h"
#include "item/engine_lock_hold.h"
#include "net/network_setup.h"
#include "stages/category_props.h"
#include "support/temp_folder.h"
#include "world/test_world.h"
#include "world/world_sale_answers.h"

namespace pelgrane::stages {
namespace {

using pelgrane::testing::ReadFile;

class CategoryWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net::InitializeNetwork();
    world_ = std::make_unique<world::TestWorld>(std::string());
    world::AddSaleAnswers(*world_, std::string(PELGRANE_FIXTURES) + "/sale", "world-secret");
    const std::string host = world_->HttpHost();
    endpoints_.openToolsHost = host;
    endpoints_.makerServiceHost = host;
    endpoints_.categoryLookupHost = host;
    endpoints_.makerArchiveSecret = "world-secret";
    fetchers_ = engine::NetworkFetchers();
    // The category requests are made under engineLock, marked so that they skip the pause gate;
    // the maker's report, whose answer nobody waits for, after the lock is left.
    fetchers_.serviceGet = [this, inner = fetchers_.serviceGet](const std::string& address) {
      if (!item::ThreadHoldsEngineLock()) outsideLock_.push_back(address);
      return inner(address);
    };
    fetchers_.serviceGetComplete = [this, inner = fetchers_.serviceGetComplete](const std::string& address) {
      if (!item::ThreadHoldsEngineLock()) outsideLock_.push_back(address);
      return inner(address);
    };
    context_.endpoints = &endpoints_;
    context_.fetchers = &fetchers_;
    context_.engineLock = &lock_;
    context_.itemId = "9";
    context_.categoryCacheFolder = folder_.path() / "options";
  }

  std::string Load(const std::string& cid) {
    context_.record.cid = cid;
    LoadCategoryProps(context_);
    return context_.categoryProps;
  }

  pelgrane::testing::TempFolder folder_;
  std::unique_ptr<world::TestWorld> world_;
  item::EngineEndpoints endpoints_;
  item::ItemFetchers fetchers_;
  std::mutex lock_;
  item::ItemContext context_;
  std::vector<std::string> outsideLock_;
};

TEST_F(CategoryWorldTest, EachSourceOverTheNetwork) {
  const std::string sale = std::string(PELGRANE_FIXTURES) + "/sale/";
  EXPECT_EQ(Load("50000671"), text::Utf8ToGbk(ReadFile(sale + "props/50000671.json")));
  EXPECT_NE(Load("50012345").find("\"pid\":2043183"), std::string::npos) << "from the archive";
  EXPECT_EQ(Load("50008055"), ReadFile(sale + "lookup/50008055.txt")) << "from the lookup service";
  const std::string host = world_->HttpHost();
  EXPECT_EQ(outsideLock_, std::vector<std::string>{"http://" + host + "/pkvw_api/mem.php?id=9&cid=50008055"});
  EXPECT_FALSE(item::ThreadHoldsEngineLock());
  EXPECT_TRUE(lock_.try_lock()) << "engineLock is released";
  lock_.unlock();
}

TEST_F(CategoryWorldTest, BombAndBrokenArchiveGiveEmptyData) {
  world_->Misbehave("/pkvw_api/down.php", world::Misbehaviour::BrokenZip);
  world_->Misbehave("/cat2.aspx", world::Misbehaviour::GzipBomb);
  EXPECT_EQ(Load("50008055"), "");
  EXPECT_FALSE(std::filesystem::exists(context_.categoryCacheFolder / "50008055.txt"));
}

// A property tool answer cut short or with an error status leads on to the next source; a
// lookup answer cut short gives no data. Nothing of theirs reaches the cache.
TEST_F(CategoryWorldTest, AnswersCutShortOrWithErrorStatusAreNeverCached) {
  const std::string lookupData = ReadFile(std::string(PELGRANE_FIXTURES) + "/sale/lookup/50008055.txt");
  const struct {
    const char* name;
    const char* path;
    world::Misbehaviour misbehaviour;
    std::string data;  // GBK
  } cases[] = {
      {"tool cut short", "/apitools/ajax_props.do", world::Misbehaviour::TruncatedBody, lookupData},
      {"tool error status", "/apitools/ajax_props.do", world::Misbehaviour::Html404, lookupData},
      {"lookup cut short", "/cat2.aspx", world::Misbehaviour::TruncatedBody, ""},
  };
  const std::filesystem::path cacheFile = context_.categoryCacheFolder / "50008055.txt";
  for (const auto& c : cases) {
    world_->Misbehave(c.path, c.misbehaviour);
    std::filesystem::remove(cacheFile);
    EXPECT_EQ(Load("50008055"), c.data) << c.name;
    if (c.data.empty()) {
      EXPECT_FALSE(std::filesystem::exists(cacheFile)) << c.name;
    } else {
      EXPECT_EQ(ReadFile(cacheFile), text::GbkToUtf8(c.data)) << c.name;
    }
    world_->Misbehave(c.path, world::Misbehaviour::None);
  }
}

}  // namespace
}  // namespace pelgrane::stages
