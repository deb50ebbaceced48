#pragma once
// An eleven-stage pipeline that needs no network: the title comes from the item id, the
// description from a table, and chosen items wait in stage 10 until released or stopped.
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "item/item_fetchers.h"
#include "stages/item_pipeline.h"

namespace pelgrane::engine::testing {

inline thread_local const std::atomic<bool>* tStopFlag = nullptr;

inline bool StopFlagRaised() { return tStopFlag != nullptr && tStopFlag->load(); }

// Fetchers that only bind the stop flag, as the network fetchers do.
inline item::ItemFetchers StopAwareFetchers() {
  item::ItemFetchers fetchers;
  fetchers.bindStopFlag = [](const std::atomic<bool>* flag) { tStopFlag = flag; };
  return fetchers;
}

struct FakeItems {
  std::set<std::string> failing;                                             // ids whose page has no title
  std::map<std::string, std::string> descriptions;                           // id → description
  std::map<std::string, std::pair<std::string, std::string>> pricesAndNums;  // id → price, quantity
  std::set<std::string> held;                                                // ids that wait in stage 10
  std::set<std::string> heldUnderLock;  // ids that wait in stage 5 holding engineLock
  std::atomic<bool> release{false};
  std::atomic<int> holding{0};
  std::atomic<bool> lockHolderSawStop{false};  // the wait under engineLock ended by the stop
  std::chrono::microseconds stageDelay{0};

  std::mutex mutex;
  std::map<std::thread::id, std::vector<std::string>> keysByThread;  // app keys in order

  stages::ItemPipeline Pipeline() {
    stages::ItemPipeline pipeline;
    for (int order = 1; order <= stages::kLastStage; ++order) {
      pipeline.stages.push_back({order, "fake", [this, order](item::ItemContext& c) { Run(order, c); }});
    }
    return pipeline;
  }

 private:
  void Run(int order, item::ItemContext& c) {
    if (stageDelay.count() > 0) std::this_thread::sleep_for(stageDelay);
    if (order == 1) {
      std::lock_guard<std::mutex> lock(mutex);
      keysByThread[std::this_thread::get_id()].push_back(c.credential.appKey);
      c.itemPage = "page of " + c.itemId;
    } else if (order == 2) {
      if (!failing.count(c.itemId)) c.record.title = "T" + c.itemId;
      c.record.num_id = c.itemId;
      if (const auto found = pricesAndNums.find(c.itemId); found != pricesAndNums.end()) {
        c.record.price = found->second.first;
        c.record.num = found->second.second;
      }
    } else if (order == 5 && heldUnderLock.count(c.itemId)) {
      // Like a category data request, made under engineLock: it ends when the run is stopped,
      // released, or after a bound that keeps a broken engine from hanging the test.
      std::lock_guard<std::mutex> engineLock(*c.engineLock);
      ++holding;
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!release.load() && !StopFlagRaised() && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      lockHolderSawStop = StopFlagRaised();
      --holding;
    } else if (order == 9) {
      const auto found = descriptions.find(c.itemId);
      if (found != descriptions.end()) c.record.description = found->second;
    } else if (order == 10 && held.count(c.itemId)) {
      ++holding;
      // Like a request in flight: it ends when released or when the run is stopped.
      while (!release.load() && !StopFlagRaised()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      --holding;
    }
  }
};

}  // namespace pelgrane::engine::testing
