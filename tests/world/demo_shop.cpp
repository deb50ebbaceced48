#include "world/demo_shop.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include "world/fixture_store.h"
#include "world/media_routes.h"
#include "world/world_sale_answers.h"

namespace pelgrane::world {

namespace {

// The fixture items the demo items take turns borrowing: Tmall clothing with SKUs and
// attributes, a Taobao item with colour pictures and a description with pictures, the Taobao
// food item, a Tmall dress and a Tmall item with a description document.
constexpr const char* kModels[] = {"501", "201", "502", "503", "202"};
constexpr int kFirstDemoId = 7001;

std::optional<std::string> ReadFixture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string QueryOf(const httplib::Request& req) {
  const std::size_t query = req.target.find('?');
  return query == std::string::npos ? "" : req.target.substr(query + 1);
}

// Demo id → model id; an id that is not a demo item is its own model, so the fixture items
// keep answering as before.
class DemoCatalogue {
 public:
  explicit DemoCatalogue(int count) {
    for (const DemoItem& item : DemoItems(count)) models_[item.id] = item.modelId;
  }
  std::string ModelOf(const std::string& id) const {
    const auto it = models_.find(id);
    return it == models_.end() ? id : it->second;
  }
  // A model's page or document made into the demo item's: its id in the addresses it names
  // and (for item pages) a title that starts with the demo id, so that every demo item has its
  // own title and picture folder. Titles stay ASCII-prefixed so GBK and UTF-8 pages both read.
  static std::string Personalise(std::string text, const std::string& id, const std::string& model, bool page) {
    if (id != model) {
      text = ReplaceAll(text, "?id=" + model, "?id=" + id);
      text = ReplaceAll(text, "itemId=" + model, "itemId=" + id);
      if (page) {
        text = ReplaceAll(text, "<title>", "<title>D" + id + " ");
        text = ReplaceAll(text, "\"title\":\"", "\"title\":\"D" + id + " ");
      }
    }
    return text;
  }

 private:
  std::map<std::string, std::string> models_;
};

// One page of the shop's search listing, built from the paged listing fixture: its head and
// pager around this page's items.
std::string ShopPage(const std::string& templ, const std::string& itemHost, int page, int totalPages, int count) {
  const std::string itemMark = "<div class=\"item\">";
  const std::size_t firstItem = templ.find(itemMark);
  const std::size_t pager = templ.find("<div class=\"pagination\">");
  if (firstItem == std::string::npos || pager == std::string::npos) return templ;
  std::string items;
  const std::vector<DemoItem> all = DemoItems(count);
  for (int i = (page - 1) * kDemoItemsPerPage; i < page * kDemoItemsPerPage && i < static_cast<int>(all.size()); ++i) {
    items += "<div class=\"item\"><a class=\"item-name\" href=\"//" + itemHost + "/item.htm?id=" + all[i].id +
             "\" target=\"_blank\">Pelgrane demo " + all[i].id + "</a>\n<span class=\"c-price\">" +
             std::to_string(10 + i) + ".00</span></div>\n";
  }
  std::string text = templ.substr(0, firstItem) + items + templ.substr(pager);
  text = ReplaceAll(text, "{PAGE}", std::to_string(page));
  text = ReplaceAll(text, "{TOTAL}", std::to_string(totalPages));
  return ReplaceAll(text, "{COUNT}", std::to_string(all.size()));
}

}  // namespace

std::vector<DemoItem> DemoItems(int count) {
  std::vector<DemoItem> items;
  constexpr int models = static_cast<int>(std::size(kModels));
  for (int i = 0; i < count; ++i) items.push_back({std::to_string(kFirstDemoId + i), kModels[i % models]});
  return items;
}

void AddDemoShop(TestWorld& world, const std::string& fixturesDir, int itemCount) {
  AddSaleAnswers(world, fixturesDir + "/sale", kDemoArchiveSecret);
  AddMediaRoutes(world, fixturesDir);
  world.Misbehave("/media/pic/missing.jpg", Misbehaviour::Html404);
  // The media fixtures' black sale picture is an empty answer (a failed picture); the demo
  // serves it whole, so that its package checks clean.
  const std::string black = ReadFixture(fixturesDir + "/media/pic/a.jpg").value_or("");
  world.Route("GET", "/media/pic/black.jpg",
              [black](const httplib::Request&, httplib::Response& res) { res.set_content(black, "image/jpeg"); });

  const auto catalogue = std::make_shared<const DemoCatalogue>(itemCount);
  const std::string sale = fixturesDir + "/sale/";
  const auto templates = std::make_shared<FixtureStore>(fixturesDir + "/media/templates");
  const std::string host = world.HttpHost();
  const std::string stockHost = world.HttpsHost();

  // Item pages: a sale model's page with the stock host filled in, or a media model's page
  // with the world's host filled in.
  world.Route("GET", kDemoItemPath, [=](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    const std::string model = catalogue->ModelOf(id);
    std::optional<std::string> page = ReadFixture(sale + "item/" + model + ".htm");
    if (!page) {
      const auto answer = templates->Find("/media/item/item.htm", "id=" + model);
      if (answer) page = answer->body;
    }
    if (!page || model.find_first_not_of("0123456789") != std::string::npos) {
      res.status = 404;
      res.set_content("no such demo item", "text/plain");
      return;
    }
    std::string text = ReplaceAll(ReplaceAll(*page, "@STOCK_HOST@", stockHost), "{{host}}", host);
    res.set_content(DemoCatalogue::Personalise(text, id, model, true), "text/html");
  });

  // The documents a model's page leads to, answered for the demo ids too.
  const auto fromSale = [=](const char* folder, const char* param, const char* type) {
    return [=](const httplib::Request& req, httplib::Response& res) {
      const std::string model = catalogue->ModelOf(req.get_param_value(param));
      const bool digits = !model.empty() && model.find_first_not_of("0123456789") == std::string::npos;
      const auto body =
          digits ? ReadFixture(sale + folder + "/" + model + (type[0] == 't' ? ".txt" : ".json")) : std::nullopt;
      res.set_content(body.value_or("{}"), type);
    };
  };
  world.Route("GET", "/cache/wdetail/5.0/", fromSale("wdetail", "id", "application/json"));
  world.Route("GET", "/json/sib.htm", fromSale("sib", "itemId", "text/plain"));
  for (const char* path : kMediaTemplatePaths) {
    world.Route("GET", path, [=](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.get_param_value("id");
      const std::string model = catalogue->ModelOf(id);
      std::string query = QueryOf(req);
      if (id != model) query = ReplaceAll(query, "id=" + id, "id=" + model);
      const auto answer = templates->Find(req.path, query);
      if (!answer) {
        res.status = 404;
        res.set_content("no such template", "text/plain");
        return;
      }
      res.set_content(DemoCatalogue::Personalise(ReplaceAll(answer->body, "{{host}}", host), id, model, false),
                      answer->contentType);
    });
  }

  // The shop: its search listing below the shop host, over several pages.
  const std::string listing = ReadFixture(fixturesDir + "/collect/shop/paged.html").value_or("");
  const int totalPages = (itemCount + kDemoItemsPerPage - 1) / kDemoItemsPerPage;
  world.Route("GET", "/" + stockHost + "/search.htm", [=](const httplib::Request& req, httplib::Response& res) {
    int page = 1;
    if (req.has_param("pageNum")) page = std::atoi(req.get_param_value("pageNum").c_str());
    if (page < 1 || page > totalPages) page = 1;
    res.set_content(ShopPage(listing, host, page, totalPages, itemCount), "text/html");
  });
  // The shop's front page and the help and login pages of the demo deployment.
  const auto front = [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<html><head><meta charset=\"utf-8\"><title>Pelgrane demo shop</title></head><body>"
        "<p>Pelgrane demo shop: every page and picture comes from the loopback test world.</p>"
        "</body></html>",
        "text/html");
  };
  world.Route("GET", "/demo/", front);
  world.Route("GET", "/" + stockHost + "/", front);
}

std::string DemoDeploymentSettings(const TestWorld& world) {
  const std::string host = world.HttpHost();
  const std::string page = "http://" + host + "/demo/";
  return "[endpoints]\ntaobaoItemHost=" + host +
         "\ntmallDetailHost=detail.test\nstockDocumentHost=" + world.HttpsHost() + "\nmobileDetailHost=" + host +
         "\ntopGatewayHost=" + host + "\nopenToolsHost=" + host + "\nitemRelayHost=" + host +
         "\nitemAddressPrefix=http://" + host + kDemoItemPath + "?id=" + "\ncategoryLookupHost=" + host +
         "\nmakerServiceHost=" + host + "\nloginPageAddress=" + page + "\nhelpPageAddress=" + page +
         "\nstartPageAddress=" + page + "\nfailureHelpAddress=" + page + "\nuploadTutorialAddress=" + page +
         "\n[network]\ncaFile=" + world.CaFile() +
         "\n[update]\nlatestVersion=\n[maker]\narchiveSecret=" + kDemoArchiveSecret + "\n";
}

}  // namespace pelgrane::world
