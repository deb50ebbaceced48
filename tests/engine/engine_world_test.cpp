// A whole run against the loopback world: the three retrieval kinds (relay, configured address,
// signed gateway request), Taobao and Tmall item documents, stock documents over HTTPS and
// mobile detail documents, through the real network layer and the standard pipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "app/log_timestamp.h"
#include "app/operation_log.h"
#include "engine/network_fetchers.h"
#include "engine_harness.h"
#include "net/network_setup.h"
#include "package/csv_headers.h"
#include "package/package_file.h"
#include "package/render_row.h"
#include "stages/item_retrieval.h"
#include "text/gbk_search.h"
#include "text/markers.h"
#include "text/md5_hex.h"
#include "world/test_world.h"

namespace pelgrane::engine::testing {
namespace {

// Both sides use these: WorldSetup() hands them to the engine as credentials, and the routes
// compute the signatures they expect from them.
const std::map<std::string, std::string> kSecrets = {
    {"relay99", "relay-secret"}, {"page88", "page-secret"}, {"top12", "top-secret"}};

// Ids 101 to 112 therefore give six items of each kind.
bool IsTmallId(int id) { return id % 2 == 0; }
// An odd id, so it is a Taobao document that lacks its title; that item is the one expected to
// fail.
constexpr int kNoTitleId = 107;

// The item document: Taobao items in GBK (declared), Tmall items in UTF-8.
std::string ItemDocument(int id, const std::string& stockHost) {
  const std::string n = std::to_string(id);
  if (IsTmallId(id)) {
    std::string page = "<title>天猫" + n + "-tmall.com天猫</title> 天猫Tmall data-catid=\"50" + n +
                       "\" \"region\" value=\"浙江杭州\" \"promoPrice\":\"1.00\" \"reservePrice\":\"" + n +
                       ".50\" \"quantity\":" + n + ",";
    // The text so far is much shorter than 6000 bytes, so this only pads it, and the title field
    // starts at offset 6000. Expected() takes the title from that field, not from the title
    // element above.
    page.resize(6000, ' ');
    if (id != kNoTitleId) page += "\"title\":\"天猫宝贝" + n + " &quot;新款&quot;\"";
    return page;
  }
  std::string page = "<meta charset=\"gbk\">";
  if (id != kNoTitleId) page += "<title>淘宝宝贝" + n + "-淘宝网</title>";
  // For id 101 the category reads item%5f16101, where %5f is an encoded underscore, and the
  // expected cid is 16101. Quantity and location are absent here; they come from the stock
  // document that wholeSibUrl points to.
  page += " <a href=\"//list.test/?cat=item%5f16" + n + "&x\"> \"current_price\" value= \"" + n +
          ".00\" \"wholeSibUrl\":\"//" + stockHost + "/json/sib.htm?id=" + n + "\"";
  return text::Utf8ToGbk(page);
}

// One loopback server plays the hosts the engine talks to. Its routes check each request and count
// it by kind, and the tests compare those counts with the package, the list and the log.
class EngineWorldTest : public EngineHarness {
 protected:
  void SetUp() override {
    EngineHarness::SetUp();
    net::InitializeNetwork();
    world_ = std::make_unique<world::TestWorld>(std::string());
    // Needed before any HTTPS request, since the stock host's certificate is vouched for by the
    // world's own CA file; the world must exist first to supply it.
    ASSERT_TRUE(net::SetExtraCaFile(world_->CaFile()));
    const std::string stockHost = world_->HttpsHost();

    world_->Route("POST", "/item_get", [this, stockHost](const httplib::Request& req, httplib::Response& res) {
      // "_id=<id>&m=<md5(id + secret)>", nothing more.
      const std::string id = text::TextBetween(req.body, "_id=", "&m=");
      // For id 101 the hash is taken over "101relay-secret". Comparing the whole body also rejects
      // any additional field, and a rejected request gets no item document.
      const std::string expected = "_id=" + id + "&m=" + text::Md5Hex(id + kSecrets.at("relay99"));
      Count("relay", req.body == expected);
      if (req.body == expected) res.set_content(ItemDocument(std::stoi(id), stockHost), "text/html");
    });
    world_->Route("GET", "/cfg/item", [this, stockHost](const httplib::Request& req, httplib::Response& res) {
      Count("page", true);
      res.set_content(ItemDocument(std::stoi(req.get_param_value("id")), stockHost), "text/html");
    });
    // Recomputes the signature: the parameters except sign are sorted, joined as name and value
    // without separators, and put between two copies of the secret. With a=1 and b=2 the hashed
    // text is secret, a1b2, secret, and the MD5 is compared in capitals.
    world_->Route("GET", "/router/rest", [this, stockHost](const httplib::Request& req, httplib::Response& res) {
      std::vector<std::pair<std::string, std::string>> pairs;
      for (const auto& [name, value] : req.params) {
        if (name != "sign") pairs.emplace_back(name, value);
      }
      std::sort(pairs.begin(), pairs.end());
      const std::string key = req.get_param_value("app_key");
      // at() would throw inside the handler for an unknown key, so count() is asked first.
      const std::string secret = kSecrets.count(key) ? kSecrets.at(key) : "";
      std::string signedText = secret;
      for (const auto& [name, value] : pairs) signedText += name + value;
      signedText += secret;
      const bool good = req.get_param_value("sign") == text::AsciiUpper(text::Md5Hex(signedText)) &&
                        req.get_param_value("method") == "taobao.item.get" &&
                        req.get_param_value("fields") == stages::kItemGetFields && !req.has_param("session");
      Count("top", good);
      if (good) {
        res.set_content(ItemDocument(std::stoi(req.get_param_value("num_iid")), stockHost), "text/xml");
      } else {
        res.set_content("<error_response><code>25</code></error_response>", "text/xml");
      }
    });
    world_->Route("GET", "/json/sib.htm", [this](const httplib::Request& req, httplib::Response& res) {
      // The Referer names the item page with https even though that host serves plain HTTP here;
      // it is only a header value and is never fetched under that scheme by this check.
      Count("sib", req.get_header_value("Referer") ==
                       "https://" + world_->HttpHost() + "/item.htm?id=" + req.get_param_value("id"));
      res.set_content(
          text::Utf8ToGbk("{\"sendCity\":\"黑龙江哈尔滨\",\"stock\":        \"" + req.get_param_value("id") + "\"}"),
          "text/plain");
    });
    world_->Route("GET", "/cache/wdetail/5.0/", [this](const httplib::Request&, httplib::Response& res) {
      Count("wdetail", true);
      res.set_content("{\"props\":\"棉\"}", "application/json");
    });
  }
  // The engine ends first because its workers may still be talking to the world. The CA file is
  // set through a free function and not held by the fixture, so it has to be reset explicitly.
  void TearDown() override {
    engine_.reset();
    world_.reset();
    net::SetExtraCaFile("");
    EngineHarness::TearDown();
  }

  // Routes run on the server's threads, hence the lock. A kind enters rejected_ only with its
  // first bad request, so an empty map means that every checked request was good.
  void Count(const std::string& kind, bool good) {
    std::lock_guard<std::mutex> lock(countMutex_);
    ++requests_[kind];
    if (!good) ++rejected_[kind];
  }

  package::ItemRecord Expected(int id) {
    // Mirrors what the routes serve. Item 102 gives cid 50102, price 102.50 from reservePrice
    // rather than the promotional 1.00, and quantity 102; item 101 gives cid 16101 and price
    // 101.00, with quantity and location from the stock document.
    const std::string n = std::to_string(id);
    package::ItemRecord r;
    r.num_id = n;
    r.wireless_desc = "<wapDesc></wapDesc>";  // the world serves no description documents here
    if (IsTmallId(id)) {
      // The &quot; entities of the page end up as doubled quotes in the record.
      r.title = G("天猫宝贝" + n + " \"\"新款\"\"");
      r.cid = "50" + n;
      r.price = n + ".50";
      r.num = n;
      r.location_state = G("浙江");
      r.location_city = G("杭州");
    } else {
      r.title = G("淘宝宝贝" + n);
      r.cid = "16" + n;
      r.price = n + ".00";
      r.num = n;
      r.location_state = G("黑龙江");
      r.location_city = G("哈尔滨");
    }
    return r;
  }

  EngineSetup WorldSetup(app::OperationLog& log);

  std::unique_ptr<world::TestWorld> world_;
  std::mutex countMutex_;
  std::map<std::string, int> requests_;
  std::map<std::string, int> rejected_;
};

// Each row keeps its CR LF, so "a\r\nb\r\n" gives two rows of three characters, and empty text
// gives none. The last row must end in CR LF too.
std::vector<std::string> SplitRows(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    rows.push_back(text.substr(start, end - start + 2));
    start = end + 2;
  }
  return rows;
}

EngineSetup EngineWorldTest::WorldSetup(app::OperationLog& log) {
  EngineSetup setup = BaseSetup();
  setup.log = [&log](const std::string& message) { log.AppendLog(app::LogTimestamp() + message); };
  setup.credentials = {
      {"relay99", kSecrets.at("relay99")}, {"page88", kSecrets.at("page88")}, {"top12", kSecrets.at("top12")}};
  // Begins with the default settings and then points the hosts at the loopback world.
  setup.endpoints = EndpointsFrom(app::DeploymentSettings{});
  setup.endpoints.itemRelayHost = world_->HttpHost();
  // The item id is appended to this prefix, and the route reads it back as the id parameter.
  setup.endpoints.itemAddressPrefix = "http://" + world_->HttpHost() + "/cfg/item?id=";
  setup.endpoints.topGatewayHost = world_->HttpHost();
  setup.endpoints.taobaoItemHost = world_->HttpHost();
  setup.endpoints.stockDocumentHost = world_->HttpsHost();
  setup.endpoints.mobileDetailHost = world_->HttpHost();
  // The world is not behind this name. It matters as text: the package test passes the same host
  // to RenderRow() when it builds the expected rows.
  setup.endpoints.tmallDetailHost = "detail.test";
  setup.fetchers = NetworkFetchers();
  return setup;
}

TEST_F(EngineWorldTest, TwelveItemsOfMixedKindsMakeThePackage) {
  for (int id = 101; id <= 112; ++id) {
    jobs_.AppendRow({"row" + std::to_string(id), "", "", std::to_string(id)});
  }
  app::OperationLog log;
  engine_ = std::make_unique<DownloadEngine>(WorldSetup(log));
  const SavePathBox box = ChosenBox();
  ASSERT_TRUE(engine_->StartGeneration(box).started);
  engine_->WaitUntilIdle();

  EXPECT_TRUE(rejected_.empty());
  EXPECT_GT(requests_["relay"], 0);
  EXPECT_GT(requests_["page"], 0);
  EXPECT_GT(requests_["top"], 0);
  // Which retrieval kind serves which item is not fixed, so each kind only has to occur, and the
  // sum shows one retrieval per item.
  EXPECT_EQ(requests_["relay"] + requests_["page"] + requests_["top"], 12);
  // One for each Taobao item, including 107: its missing title does not keep the later documents
  // from being requested.
  EXPECT_EQ(requests_["sib"], 6);
  EXPECT_EQ(requests_["wdetail"], 12);

  // The file: the 5.x header, then one row per succeeded item in completion order.
  const std::string file = ReadFile(box.packagePath);
  const std::string header(package::header5);
  // Searching backwards from position 0 can match only there, so this tests that the file starts
  // with the header.
  ASSERT_EQ(file.rfind(header, 0), 0u);
  std::vector<std::string> rows = SplitRows(file.substr(header.size()));
  std::vector<std::string> expected;
  for (int id = 101; id <= 112; ++id) {
    if (id == kNoTitleId) continue;
    const std::string row = package::RenderRow(Expected(id), 5, "detail.test");
    // ComposePackageFile() puts the header in front, which is cut off again, so the expected row
    // gets the same framing as a row in the real file.
    expected.push_back(package::ComposePackageFile(row, 5).substr(header.size()));
  }
  // Completion order varies between runs. Sorting both sides ignores it but still catches a
  // missing, altered or repeated row.
  std::sort(rows.begin(), rows.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);

  ASSERT_EQ(recorder_.ReportCount(), 1u);
  EXPECT_EQ(recorder_.reports[0].totalJobs, 12);
  EXPECT_EQ(recorder_.reports[0].succeeded, 11);
  EXPECT_EQ(recorder_.reports[0].failed, 1);
  ASSERT_EQ(jobs_.RowCount(), 1u);
  EXPECT_EQ(jobs_.Cell(0, collect::JobColumn::Id), std::to_string(kNoTitleId));

  const std::string logText = U(log.Text());
  // The failed item logs its completion line as well, so all twelve numbers are expected.
  for (int job = 1; job <= 12; ++job) {
    const std::string k = std::to_string(job);
    EXPECT_NE(logText.find("  开始下载 第：" + k + "/12 个宝贝:row"), std::string::npos) << k;
    EXPECT_NE(logText.find(" 第：" + k + "/12 个宝贝 下载完成！\r\n"), std::string::npos) << k;
  }
  EXPECT_NE(logText.find(" 文件写成功！\r\n"), std::string::npos);
}

// Ids that slipped into the list with line breaks (page text can carry them) go into the
// stock document's Referer and the mobile detail address; neither may start a header line.
TEST_F(EngineWorldTest, LineBreaksInAnIdNeverReachARequestHead) {
  // The three rows cover CR LF, a bare LF and a bare CR. Odd ids are used because only Taobao
  // documents lead to the stock request whose Referer carries the id; stoi in the routes stops at
  // the line break and still serves the right document.
  jobs_.AppendRow({"row101", "", "", "101\r\nCookie: injected=1"});
  jobs_.AppendRow({"row103", "", "", "103\nX-Injected: 1"});
  jobs_.AppendRow({"row105", "", "", "105\rX-Injected: 2"});
  app::OperationLog log;
  engine_ = std::make_unique<DownloadEngine>(WorldSetup(log));
  ASSERT_TRUE(engine_->StartGeneration(ChosenBox()).started);
  engine_->WaitUntilIdle();

  EXPECT_EQ(requests_["sib"], 3);  // the Referer carrying the id was really sent
  EXPECT_EQ(requests_["wdetail"], 3);
  for (const world::RecordedRequest& request : world_->Requests()) {
    SCOPED_TRACE(request.rawHead);
    EXPECT_EQ(request.HeaderCount("X-Injected"), 0);
    EXPECT_EQ(request.Header("Cookie").find("injected=1"), std::string::npos);
    // The scan below looks only for LF and would pass over a bare CR, so the header values are
    // searched for one here.
    for (const auto& [name, value] : request.headers) EXPECT_EQ(value.find('\r'), std::string::npos) << name;
    // Every line of the head is ended by CR LF: no bare CR or LF inside one.
    const std::string head = request.rawHead;
    std::size_t lines = 0;
    for (std::size_t at = head.find('\n'); at != std::string::npos; at = head.find('\n', at + 1)) {
      EXPECT_EQ(head[at - 1], '\r');
      ++lines;
    }
    // With 5 headers the head must hold exactly 7 line ends. A break inside a value that was not
    // parsed as a header would raise the count.
    EXPECT_EQ(lines, request.headers.size() + 2);  // request line, headers, empty line
  }
}

// A stop ends the requests in flight: with every answer held back for a minute, "是" still
// returns at once, writes the (empty) package and leaves every row listed.
TEST_F(EngineWorldTest, StopAbortsRequestsInFlight) {
  for (int id = 101; id <= 103; ++id) {
    jobs_.AppendRow({"row" + std::to_string(id), "", "", std::to_string(id)});
  }
  world_->SetLatency(std::chrono::seconds(60));
  app::OperationLog log;
  engine_ = std::make_unique<DownloadEngine>(WorldSetup(log));
  const SavePathBox box = ChosenBox();
  // Taken before the start, so the 30 seconds below include the wait for the requests, yet stay
  // well under the 60 that any answer would need.
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(engine_->StartGeneration(box).started);
  // The stop has to meet requests already sent, so all three must have arrived first.
  ASSERT_TRUE(world_->WaitForRequests(3, std::chrono::seconds(20)));
  EXPECT_EQ(engine_->StopCommand([] { return StopAnswer::Yes; }), StopOutcome::StoppedAndWritten);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
  // Nothing completed, so the file is the bare header and the three items count as failed.
  EXPECT_EQ(ReadFile(box.packagePath), std::string(package::header5));
  EXPECT_EQ(jobs_.RowCount(), 3u);
  EXPECT_EQ(recorder_.reports.at(0).failed, 3);
}

}  // namespace
}  // namespace pelgrane::engine::testing
