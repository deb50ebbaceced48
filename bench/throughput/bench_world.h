#pragma once
// The loopback world as the throughput run sees it: basic Taobao items behind the item relay,
// their stock documents over HTTPS and their mobile detail documents, each answered after the
// world's fixed latency. Answers are made per item id, so every item of a run is distinct.
#include <chrono>
#include <memory>
#include <string>

#include "world/test_world.h"

namespace pelgrane::bench {

class BenchWorld {
 public:
  BenchWorld();
  world::TestWorld& world() { return *world_; }

  // deployment.ini pointing every endpoint at this world (nothing can leave loopback).
  std::string DeploymentText() const;
  // The item list file (GBK, one "title||id||price||address" a line) for items 1..count.
  std::string ListText(int count) const;

 private:
  std::unique_ptr<world::TestWorld> world_;
};

}  // namespace pelgrane::bench
