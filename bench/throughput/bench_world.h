#pragma once
// The loopback world as the throughput run sees it, answering every request after the world's
// fixed latency. Two item sets: basic Taobao items (item relay, stock document over HTTPS,
// mobile detail document; answers made per item id) and the mixed set, the demo shop's Tmall
// and Taobao items grown to the run's size (SKUs, sale-property pictures, descriptions with
// pictures, category data), each item with its own id and title.
#include <functional>
#include <memory>
#include <string>

#include "world/test_world.h"

namespace pelgrane::bench {

enum class ItemSet { Basic, Mixed };

// The options every harness over this world takes; each harness sets its own defaults.
struct RunOptions {
  ItemSet set = ItemSet::Mixed;
  int items = 0;
  int latencyMs = 0;
  std::string fixtures;
};
// Another harness's own "--name value" option: false when it knows no such name.
using OtherOption = std::function<bool(const std::string& name, const std::string& value)>;

// Reads "--set basic|mixed", "--items N", "--latency MS", "--fixtures DIR" and the harness's own
// options from the command line; what was wrong in words, empty when every option was read.
std::string ReadRunOptions(int argc, char** argv, RunOptions& options, const OtherOption& other = {});

class BenchWorld {
 public:
  // `items` is the number of items the list will hold (the mixed set serves exactly those);
  // `fixturesDir` is the test world's fixture folder (read by the mixed set only).
  BenchWorld(ItemSet set, int items, const std::string& fixturesDir);
  world::TestWorld& world() { return *world_; }

  // deployment.ini pointing every endpoint at this world (nothing can leave loopback).
  std::string DeploymentText() const;
  // The credentials file: two key pairs of the kind this item set is read with.
  std::string CredentialsText() const;
  // The item list file (GBK, one "title||id||price||address" a line) for the run's items.
  std::string ListText() const;

 private:
  ItemSet set_;
  int items_;
  std::unique_ptr<world::TestWorld> world_;
};

}  // namespace pelgrane::bench
