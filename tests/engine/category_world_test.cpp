// The category sources over the real network layer against the loopback world, including a
// lookup answer that is a gzip bomb and an archive that breaks off.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/network_fetchers.h"
#include "engine/request_gate.h"
#include "engine/stages/category_props.h"
#include "net/network_setup.h"
#include "support/temp_folder.h"
#include "world/test_world.h"
#include "world/world_sale_answers.h"

namespace pelgrane::engine::stages {
namespace {

using pelgrane::testing::ReadFile;

// The three service hosts in the endpoints are one and the same loopback host, so the path of a
// request decides which source answers. One context serves a whole test: Load overwrites cid and
// leaves the cache folder as it is, so a later call meets what earlier ones stored there.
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
    // Has to equal the secret given to AddSaleAnswers above; change both together.
    endpoints_.makerArchiveSecret = "world-secret";
    fetchers_ = NetworkFetchers();
    // Every category request is made under engineLock, marked so that it skips the pause gate.
    fetchers_.serviceGet = [this, inner = fetchers_.serviceGet](const std::string& address) {
      // inner is a copy taken before the assignment, so the call goes on to the network fetcher
      // and not back into this wrapper. A request outside the lock is counted and still sent; the
      // test checks the count afterwards.
      if (!ThreadHoldsEngineLock()) ++requestsOutsideLock_;
      return inner(address);
    };
    // The context holds pointers to fixture members, which are declared before it and so are
    // destroyed after it.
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
  EngineEndpoints endpoints_;
  ItemFetchers fetchers_;
  std::mutex lock_;
  ItemContext context_;
  int requestsOutsideLock_ = 0;
};

TEST_F(CategoryWorldTest, EachSourceOverTheNetwork) {
  const std::string sale = std::string(PELGRANE_FIXTURES) + "/sale/";
  // This source's UTF-8 text is expected back as GBK, while the lookup answer below is compared
  // byte for byte with its fixture.
  EXPECT_EQ(Load("50000671"), text::Utf8ToGbk(ReadFile(sale + "props/50000671.json")));
  EXPECT_NE(Load("50012345").find("\"pid\":2043183"), std::string::npos) << "from the archive";
  EXPECT_EQ(Load("50008055"), ReadFile(sale + "lookup/50008055.txt")) << "from the lookup service";
  EXPECT_EQ(requestsOutsideLock_, 0);
  EXPECT_FALSE(ThreadHoldsEngineLock());
  EXPECT_TRUE(lock_.try_lock()) << "engineLock is released";
  lock_.unlock();
}

TEST_F(CategoryWorldTest, BombAndBrokenArchiveGiveEmptyData) {
  world_->Misbehave("/pkvw_api/down.php", world::Misbehaviour::BrokenZip);
  world_->Misbehave("/cat2.aspx", world::Misbehaviour::GzipBomb);
  EXPECT_EQ(Load("50008055"), "");
  EXPECT_EQ(ReadFile(context_.categoryCacheFolder / "50008055.txt"), "");
}

}  // namespace
}  // namespace pelgrane::engine::stages
