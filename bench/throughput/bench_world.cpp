#include "bench_world.h"

#include "text/charset.h"
#include "text/markers.h"

namespace pelgrane::bench {
namespace {

constexpr int kFirstId = 500001;

// A basic Taobao item page (GBK): title, category, price and the stock document address.
std::string ItemDocument(const std::string& id, const std::string& stockHost) {
  return text::Utf8ToGbk("<meta charset=\"gbk\"><title>淘宝宝贝" + id + "-淘宝网</title> <a href=\"//list.test/?cat=item%5f16" +
                         id + "&x\"> \"current_price\" value= \"" + id + ".00\" \"wholeSibUrl\":\"//" + stockHost +
                         "/json/sib.htm?id=" + id + "\"");
}

}  // namespace

BenchWorld::BenchWorld() : world_(std::make_unique<world::TestWorld>(std::string())) {
  const std::string stockHost = world_->HttpsHost();
  world_->Route("POST", "/item_get", [stockHost](const httplib::Request& req, httplib::Response& res) {
    const std::string id = text::TextBetween(req.body, "_id=", "&m=");
    res.set_content(ItemDocument(id, stockHost), "text/html");
  });
  world_->Route("GET", "/json/sib.htm", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(text::Utf8ToGbk("{\"sendCity\":\"黑龙江哈尔滨\",\"stock\":        \"" +
                                    req.get_param_value("id") + "\"}"),
                    "text/plain");
  });
  world_->Route("GET", "/cache/wdetail/5.0/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"props\":\"棉\"}", "application/json");
  });
}

std::string BenchWorld::DeploymentText() const {
  const std::string http = world_->HttpHost();
  std::string text = "[endpoints]\n";
  for (const char* key : {"taobaoItemHost", "tmallDetailHost", "mobileDetailHost", "topGatewayHost", "openToolsHost",
                          "itemRelayHost", "categoryLookupHost", "makerServiceHost"}) {
    text += std::string(key) + "=" + http + "\n";
  }
  text += "stockDocumentHost=" + world_->HttpsHost() + "\n";
  text += "itemAddressPrefix=http://" + http + "/cfg/item?id=\n";
  for (const char* key : {"loginPageAddress", "helpPageAddress", "startPageAddress", "failureHelpAddress",
                          "uploadTutorialAddress"}) {
    text += std::string(key) + "=http://" + http + "/\n";
  }
  text += "[network]\ncaFile=" + world_->CaFile() + "\n[update]\nlatestVersion=\n";
  return text;
}

std::string BenchWorld::ListText(int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string id = std::to_string(kFirstId + i);
    text += text::Utf8ToGbk("宝贝" + id) + "||" + id + "||" + id + ".00||http://" + world_->HttpHost() +
            "/item.htm?id=" + id + "\r\n";
  }
  return text;
}

}  // namespace pelgrane::bench
