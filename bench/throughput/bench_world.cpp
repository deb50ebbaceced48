/*
 * Serves items from a loopback world and produces the settings, credentials and list text a client
 * needs to reach them. The constructor registers the routes; the text methods then describe that
 * same world, so hosts and item ids agree. In the basic set the id carries the data: the list
 * names it, and the item page and stock answer are built from the id in the request, with no table
 * of items kept. The mixed set takes its items from the demo shop helpers.
 */
#include "bench_world.h"

#include <cstdlib>

#include "text/charset.h"
#include "text/markers.h"
#include "world/demo_shop.h"

namespace pelgrane::bench {
namespace {

// Basic ids count up from here, so a run of 1000 items uses 500001 to 501000.
constexpr int kFirstId = 500001;

// A basic Taobao item page (GBK): title, category, price and the stock document address.
std::string ItemDocument(const std::string& id, const std::string& stockHost) {
  // For id 500001 the category ends in 16500001, the price is 500001.00 and the stock address ends
  // in ?id=500001.
  return text::Utf8ToGbk("<meta charset=\"gbk\"><title>淘宝宝贝" + id +
                         "-淘宝网</title> <a href=\"//list.test/?cat=item%5f16" + id +
                         "&x\"> \"current_price\" value= \"" + id + ".00\" \"wholeSibUrl\":\"//" + stockHost +
                         "/json/sib.htm?id=" + id + "\"");
}

void AddBasicItems(world::TestWorld& world) {
  const std::string stockHost = world.HttpsHost();
  // The host is captured by value because the handler runs after this function has returned.
  world.Route("POST", "/item_get", [stockHost](const httplib::Request& req, httplib::Response& res) {
    const std::string id = text::TextBetween(req.body, "_id=", "&m=");
    res.set_content(ItemDocument(id, stockHost), "text/html");
  });
  world.Route("GET", "/json/sib.htm", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(
        text::Utf8ToGbk("{\"sendCity\":\"黑龙江哈尔滨\",\"stock\":        \"" + req.get_param_value("id") + "\"}"),
        "text/plain");
  });
  world.Route("GET", "/cache/wdetail/5.0/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"props\":\"棉\"}", "application/json");
  });
}

std::string BasicDeployment(const world::TestWorld& world) {
  const std::string http = world.HttpHost();
  std::string text = "[endpoints]\n";
  for (const char* key : {"taobaoItemHost", "tmallDetailHost", "mobileDetailHost", "topGatewayHost", "openToolsHost",
                          "itemRelayHost", "categoryLookupHost", "makerServiceHost"}) {
    text += std::string(key) + "=" + http + "\n";
  }
  text += "stockDocumentHost=" + world.HttpsHost() + "\n";
  text += "itemAddressPrefix=http://" + http + "/cfg/item?id=\n";
  for (const char* key :
       {"loginPageAddress", "helpPageAddress", "startPageAddress", "failureHelpAddress", "uploadTutorialAddress"}) {
    text += std::string(key) + "=http://" + http + "/\n";
  }
  text += "[network]\ncaFile=" + world.CaFile() + "\n[update]\nlatestVersion=\n";
  return text;
}

}  // namespace

// Walks the arguments in pairs, so a last word without a value is reported as missing one before
// its name is looked at. Options read before a bad one stay set in `options`. Numbers go through
// atoi, which gives 0 for text such as "abc"; range checks are left to the caller.
std::string ReadRunOptions(int argc, char** argv, RunOptions& options, const OtherOption& other) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return "missing value after " + arg;
    const std::string value = argv[++i];
    if (arg == "--set") {
      if (value == "basic")
        options.set = ItemSet::Basic;
      else if (value == "mixed")
        options.set = ItemSet::Mixed;
      else
        return "--set takes basic or mixed";
    } else if (arg == "--items")
      options.items = std::atoi(value.c_str());
    else if (arg == "--latency")
      options.latencyMs = std::atoi(value.c_str());
    else if (arg == "--fixtures")
      options.fixtures = value;
    else if (!other || !other(arg, value))
      return "unknown option " + arg;
  }
  return {};
}

BenchWorld::BenchWorld(ItemSet set, int items, const std::string& fixturesDir)
    : set_(set), items_(items), world_(std::make_unique<world::TestWorld>(std::string())) {
  if (set_ == ItemSet::Basic) {
    AddBasicItems(*world_);
  } else {
    // ListText passes the same count to DemoItems, so the list and the shop cover the same items.
    world::AddDemoShop(*world_, fixturesDir, items_);
  }
}

std::string BenchWorld::DeploymentText() const {
  return set_ == ItemSet::Basic ? BasicDeployment(*world_) : world::DemoDeploymentSettings(*world_);
}

std::string BenchWorld::CredentialsText() const {
  // Basic items come through the item relay ("99" keys); the demo items from the configured
  // item address ("88" keys).
  return set_ == ItemSet::Basic ? "bench0199 bench-secret-a\nbench0299 bench-secret-b\n" : world::kDemoCredentials;
}

std::string BenchWorld::ListText() const {
  std::string text;
  if (set_ == ItemSet::Basic) {
    for (int i = 0; i < items_; ++i) {
      const std::string id = std::to_string(kFirstId + i);
      // Only the title is converted; the rest is ASCII, which has the same bytes in GBK. The price
      // equals the one ItemDocument serves.
      text += text::Utf8ToGbk("宝贝" + id) + "||" + id + "||" + id + ".00||http://" + world_->HttpHost() +
              "/item.htm?id=" + id + "\r\n";
    }
    return text;
  }
  // As the demo shop's listing exports them.
  for (const world::DemoItem& item : world::DemoItems(items_)) {
    text += "Pelgrane demo " + item.id + "||" + item.id + "||10.00||http://" + world_->HttpHost() +
            "/item.htm?id=" + item.id + "\r\n";
  }
  return text;
}

}  // namespace pelgrane::bench
