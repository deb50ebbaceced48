// CPU cost of one item through all eleven stages, without a network: the fetchers answer from
// memory with documents of a real item's size (a 300 KB item page, 50 KB of category data, a
// 100 KB description with 30 pictures), built from the test world's Tmall and Taobao fixtures.
// With rules:1 each item's record then goes through a full set of listing rules, as the engine
// does before rendering its row; BM_ListingRules times the rules alone on one finished record.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "item/worker_regexes.h"
#include "rules/default_forbidden_words.h"
#include "rules/record_rules.h"
#include "rules/rules_file.h"
#include "stages/item_pipeline.h"
#include "text/charset.h"

namespace {

using pelgrane::text::Utf8ToGbk;
namespace item = pelgrane::item;
namespace stages = pelgrane::stages;

constexpr std::size_t kPageSize = 300 * 1024;
constexpr std::size_t kCategorySize = 50 * 1024;
constexpr std::size_t kDescriptionSize = 100 * 1024;
constexpr int kDescriptionPictures = 30;
const std::string kPictureHost = "pic.mem";

std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(PELGRANE_FIXTURES) + "/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Shop-page markup around the item's own parts: recommendation blocks with GBK text and links,
// and none of the markers the stages look for.
std::string PageFiller(std::size_t size) {
  const std::string text = Utf8ToGbk("热卖推荐 春夏新款 连衣裙 店铺活动 满减优惠 包邮");
  std::string filler;
  for (int n = 0; filler.size() < size; ++n) {
    filler += "<div class=\"tb-shop-rec\"><a href=\"//shop.mem/item.htm?spm=a1z10." + std::to_string(n) +
              "\" target=\"_blank\"><span>" + text + "</span></a><em>129.00</em><b>" + std::to_string(n * 7 % 1000) +
              "</b></div>\n";
  }
  filler.resize(size);
  filler.back() = '\n';
  return filler;
}

void InsertAfter(std::string& text, const std::string& marker, const std::string& insert) {
  const std::size_t at = text.find(marker);
  text.insert(at == std::string::npos ? 0 : at + marker.size(), insert);
}

// The fixture page with its main pictures, subtitle and description address, padded to
// kPageSize half after <body> and half before </body>.
std::string ItemPage(const std::string& fixture, bool tmall) {
  // The Tmall fixture is UTF-8 and the Taobao fixture GBK: work in GBK, answer in each one's own.
  std::string page = tmall ? Utf8ToGbk(ReadFixture(fixture)) : ReadFixture(fixture);
  std::string parts;
  if (tmall) {
    parts = Utf8ToGbk("<p> \t新款\t上市 </p>\n") + "\"descUrl\":\"//desc.mem/desc/tmall.htm?id=501\"\n";
    for (const char* name : {"a.jpg", "w1.gif", "b.png", "red.jpg", "c.tiff"}) {
      parts += "<a href=\"#\"><img src=\"//" + kPictureHost + "/media/pic/" + name + "_60x60q90.jpg\"></a>";
    }
  } else {
    parts = Utf8ToGbk("<p class=\"tb-subtitle\"> 清凉\t夏日 </p>\n") + "<ul id=\"J_UlThumb\">";
    for (const char* name : {"a.jpg", "w1.gif", "b.png", "red.jpg", "c.tiff"}) {
      parts += "<li><img data-src=\"//" + kPictureHost + "/media/pic/" + name + "_50x50.jpg\" /></li>";
    }
    parts += "</ul>\n";
  }
  const std::size_t padding = kPageSize > page.size() + parts.size() ? kPageSize - page.size() - parts.size() : 0;
  InsertAfter(page, "<body>", PageFiller(padding / 2) + parts);
  const std::size_t end = page.rfind("</body>");
  page.insert(end == std::string::npos ? page.size() : end, PageFiller(padding - padding / 2));
  return tmall ? pelgrane::text::GbkToUtf8(page) : page;
}

// Category data (UTF-8 JSON as the property tool answers) padded with further properties and
// values of the same shape to kCategorySize.
std::string CategoryData(const std::string& json) {
  std::string props;
  std::string values;
  for (int n = 0; json.size() + props.size() + values.size() < kCategorySize; ++n) {
    const std::string pid = std::to_string(31000000 + n);
    const std::string name = "扩展属性" + std::to_string(n);
    props += "{\"name\":\"" + name + "\",\"parent_pid\":0,\"parent_vid\":0,\"pid\":" + pid +
             ",\"is_key_prop\":false,\"is_sale_prop\":false,\"must\":false,\"multi\":false,\"status\":\"normal\"},";
    for (int v = 0; v < 2; ++v) {
      values += "{\"name_alias\":\"取值" + std::to_string(v) + "\",\"pid\":" + pid + ",\"prop_name\":\"" + name +
                "\",\"sort_order\":" + std::to_string(v + 1) +
                ",\"status\":\"normal\",\"vid\":" + std::to_string(41000000 + 2 * n + v) + "},";
    }
  }
  std::string data = json;
  InsertAfter(data, "\"item_props\":[", props);
  InsertAfter(data, "\"prop_values\":[", values);
  return data;
}

// A description body of kDescriptionSize with kDescriptionPictures pictures in the address
// forms the stage rewrites (src, background, _.webp, https, backslashes), tables and links.
std::string DescriptionBody() {
  const char* names[] = {"a.jpg", "b.png", "c.tiff", "gif1.gif", "red.jpg", "w1.gif"};
  const std::string text = "<p>" + Utf8ToGbk("纯棉面料 舒适透气 做工精细 细节展示 尺码说明 洗涤建议") + "</p>";
  std::string body;
  for (int n = 0; n < kDescriptionPictures; ++n) {
    const std::string address = "//" + kPictureHost + "/media/pic/" + std::to_string(n) + "/" + names[n % 6];
    switch (n % 5) {
      case 0:
        body += "<img src=\"" + address + "_.webp\" />";
        break;
      case 1:
        body += "<img class=\"big\" src=\"https:" + address + "\" />";
        break;
      case 2:
        body += "<table background=\"" + address + "\"><tr><td>" + text + "</td></tr></table>";
        break;
      case 3:
        body += "<img src=\\\"" + address + "\\\" />";
        break;
      default:
        body += "<a href=\"http://shop.mem/x\"><img src=\"" + address + "\" /></a>";
        break;
    }
    const std::size_t target = kDescriptionSize * static_cast<std::size_t>(n + 1) / kDescriptionPictures;
    while (body.size() < target) body += text;
  }
  return body;
}

struct MemoryWorld {
  item::EngineEndpoints endpoints;
  item::ItemFetchers fetchers;
  std::string page;
  std::string sib;
  std::string wdetail;            // UTF-8
  std::string category;           // UTF-8
  std::string tmallDescription;   // GBK document
  std::string taobaoDescription;  // UTF-8 document
  std::string mobileDescription;  // UTF-8 document
  std::string picture;

  MemoryWorld(bool tmall) {
    endpoints.taobaoItemHost = "item.mem";
    endpoints.tmallDetailHost = "detail.mem";
    endpoints.stockDocumentHost = "sib.mem";
    endpoints.mobileDetailHost = "m.mem";
    endpoints.itemAddressPrefix = "http://item.mem/item.htm?id=";
    endpoints.openToolsHost = "tools.mem";
    endpoints.categoryLookupHost = "lookup.mem";
    endpoints.makerServiceHost = "maker.mem";
    const std::string id = tmall ? "501" : "502";
    page = ItemPage("sale/item/" + id + ".htm", tmall);
    if (!tmall) sib = ReadFixture("sale/sib/502.txt");
    wdetail = ReadFixture("sale/wdetail/" + id + ".json");
    category = tmall ? CategoryData(ReadFixture("sale/props/50000671.json"))
                     : CategoryData(pelgrane::text::GbkToUtf8(ReadFixture("sale/lookup/50008055.txt")));
    const std::string body = DescriptionBody();
    tmallDescription = "var desc='" + body + "';";
    taobaoDescription =
        "{\"wdescContent\":{\"x\":1},\"tfsContent : '" + pelgrane::text::GbkToUtf8(body) + "',\"other\":1}";
    std::string pages = "\"<txt>" + std::string("夏日清凉") + "</txt>\"";
    for (int n = 0; n < 10; ++n) {
      pages += ",\"<img size=750x1000>//" + kPictureHost + "/media/pic/m" + std::to_string(n) + "/w1.gif</img>\"";
    }
    mobileDescription = "{\"data\":{\"pages\":[" + pages + "]}}";
    picture = ReadFixture("media/pic/a.jpg");

    fetchers.pageGet = [this](const std::string& address, const std::string&) -> std::string {
      if (address.rfind(endpoints.itemAddressPrefix, 0) == 0) return page;
      if (address.find("sib.mem") != std::string::npos) return sib;
      return {};
    };
    fetchers.serviceGet = [this](const std::string& address) -> std::string {
      if (address.find("/cache/wdetail/") != std::string::npos) return wdetail;
      if (address.find("/cache/wdesc/") != std::string::npos) return taobaoDescription;
      if (address.find("/cache/mdesc/") != std::string::npos) return mobileDescription;
      if (address.find("ajax_props.do") != std::string::npos) return category;
      if (address.find("desc.mem/desc/") != std::string::npos) return tmallDescription;
      if (address.find(kPictureHost) != std::string::npos) return picture;
      return {};
    };
    fetchers.comGet = [this](const std::string& address) -> std::string {
      return address.find(kPictureHost) != std::string::npos ? picture : std::string();
    };
  }
};

// A fresh context for the world's one item, as a worker starts each job.
item::ItemContext ItemOf(MemoryWorld& world, bool tmall, item::WorkerRegexes& regexes, std::mutex& engineLock) {
  item::ItemContext context;
  context.workerNumber = 1;
  context.jobNumber = 1;
  context.totalJobs = 1;
  context.itemId = tmall ? "501" : "502";
  context.credential = {"page88", "page-secret"};
  context.endpoints = &world.endpoints;
  context.fetchers = &world.fetchers;
  context.engineLock = &engineLock;
  context.regexes = &regexes;
  return context;
}

// Every rule at once: a markup with rounding, title replacements, prefix and limit, the shipped
// forbidden-words list removing, stock capped, the package columns.
pelgrane::rules::RecordRules EveryRule() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  std::ofstream(folder / "pelgrane-bench-words.txt", std::ios::binary) << pelgrane::rules::DefaultForbiddenWordsText();
  const pelgrane::rules::RulesLoad load = pelgrane::rules::ParseRules(
      "[price]\nmultiply=1.3\nadd=5\nround=0.9\nminimum=1\n[title]\nprefix=【包邮】\nreplace1=纯棉=>全棉\n"
      "replace2=男款=>男士\nmaxBytes=60\n[words]\nfile=pelgrane-bench-words.txt\n[stock]\ncap=100\n"
      "[package]\npostage_id=12345\nseller_cids=,11,\n",
      folder, "rules.ini");
  std::filesystem::remove(folder / "pelgrane-bench-words.txt");
  if (!load.error.empty()) std::fprintf(stderr, "%s\n", load.error.c_str());
  return pelgrane::rules::RecordRules(load.rules);
}

// One worker's item after another, as the engine runs them: a fresh context per item, the
// worker's regexes kept. Pictures off (no picture folder) or written into a temporary folder.
void RunItems(benchmark::State& state, bool tmall, bool pictures, bool withRules = false) {
  const pelgrane::rules::RecordRules rules = EveryRule();
  MemoryWorld world(tmall);
  const stages::ItemPipeline pipeline = stages::ItemPipeline::Standard();
  item::WorkerRegexes regexes;
  std::mutex engineLock;
  std::string folder;
  if (pictures) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelgrane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      state.SkipWithError("mkdtemp failed");
      return;
    }
    folder = pattern;
  }
  std::size_t descriptionBytes = 0;
  std::size_t skuBytes = 0;
  for (auto _ : state) {
    item::ItemContext context = ItemOf(world, tmall, regexes, engineLock);
    context.pictureFolder = folder;
    pipeline.Run(context, 1, stages::kLastStage);
    if (withRules) benchmark::DoNotOptimize(rules.Apply(context.record));
    descriptionBytes = context.record.description.size();
    skuBytes = context.record.skuProps.size();
    benchmark::DoNotOptimize(context.record);
  }
  // Shows that the documents went through (a broken router would give empty fields).
  state.counters["page_KB"] = static_cast<double>(world.page.size()) / 1024;
  state.counters["desc_KB"] = static_cast<double>(descriptionBytes) / 1024;
  state.counters["sku_B"] = static_cast<double>(skuBytes);
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
}

void BM_TmallItem(benchmark::State& state) { RunItems(state, true, state.range(0) != 0, state.range(1) != 0); }
void BM_TaobaoItem(benchmark::State& state) { RunItems(state, false, state.range(0) != 0, state.range(1) != 0); }

// The rules alone on one finished record (a fresh copy each time, as each item is its own).
void BM_ListingRules(benchmark::State& state) {
  const bool tmall = state.range(0) != 0;
  MemoryWorld world(tmall);
  item::WorkerRegexes regexes;
  std::mutex engineLock;
  item::ItemContext context = ItemOf(world, tmall, regexes, engineLock);
  stages::ItemPipeline::Standard().Run(context, 1, stages::kLastStage);
  const pelgrane::rules::RecordRules rules = EveryRule();
  int changedFields = 0;
  for (auto _ : state) {
    pelgrane::package::ItemRecord record = context.record;
    changedFields = static_cast<int>(rules.Apply(record).fields.size());
    benchmark::DoNotOptimize(record);
  }
  state.counters["desc_KB"] = static_cast<double>(context.record.description.size()) / 1024;
  state.counters["fields_changed"] = changedFields;
}

BENCHMARK(BM_TmallItem)->ArgNames({"pictures", "rules"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaobaoItem)->ArgNames({"pictures", "rules"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingRules)->ArgName("tmall")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
