#pragma once
// The demo shop: about thirty items of both kinds made from the item, sale and description
// fixtures, and a shop listing over several pages, so that a new user can watch a whole run
// on the loopback world. Each demo item borrows the pages of one fixture item (its "model")
// with its own id and a numbered title; see tests/world/README.md.
#include <string>
#include <vector>

#include "world/test_world.h"

namespace pelgrane::world {

struct DemoItem {
  std::string id;       // the demo item's id
  std::string modelId;  // the fixture item whose pages it borrows
};

// The demo shop's usual number of items.
inline constexpr int kDemoItemCount = 30;
// The demo items, in shop order (more than the usual thirty for benchmarks).
std::vector<DemoItem> DemoItems(int count = kDemoItemCount);
// Items on one page of the demo shop's listing.
inline constexpr int kDemoItemsPerPage = 10;
// Where the demo shop's item pages are served (the deployment's itemAddressPrefix is this
// path on the world's HTTP host).
inline constexpr const char* kDemoItemPath = "/demo/item.htm";  // ?id=N
// The app key / secret pairs the demo program folder's credentials file holds (the "88" kind
// reads items from the configured item address).
inline constexpr const char* kDemoCredentials = "demo0088 demoSecretOne\ndemo1088 demoSecretTwo\n";
// The shared secret of the maker's category archive in the demo deployment.
inline constexpr const char* kDemoArchiveSecret = "world-archive-secret";

// Adds the sale, media and demo routes to `world` for the first `itemCount` demo items. The
// shop is the world's HTTPS host: its address is "https://" + world.HttpsHost() + "/".
void AddDemoShop(TestWorld& world, const std::string& fixturesDir, int itemCount = kDemoItemCount);

// The deployment.ini text that points every host at `world` and trusts its CA.
std::string DemoDeploymentSettings(const TestWorld& world);

}  // namespace pelgrane::world
