// Every outside service a run talks to, misbehaving in every way the test world knows: a run of
// four items (a Taobao and a Tmall item with descriptions and pictures, a Tmall clothing item on
// the property tool, a Taobao food item on the stock document, the maker's archive and the lookup
// service) must end within the sum of its request deadlines, write a package whose every row
// reads back as one record of its layout's width, keep every item that succeeded, write nothing
// outside the package and options folders, keep nothing but whole category data in the category
// cache (so that the next run's rows are right), and not crash. Deadlines are shortened to seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/deployment_settings.h"
#include "engine/blocking_settings.h"
#include "engine/network_fetchers.h"
#include "engine_harness.h"
#include "net/network_setup.h"
#include "package/csv_headers.h"
#include "package/rfc4180_reader.h"
#include "platform/utf8_path.h"
#include "text/gbk_search.h"
#include "text/markers.h"
#include "world/media_routes.h"
#include "world/test_world.h"
#include "world/world_sale_answers.h"

namespace pelgrane::engine::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using world::Misbehaviour;

const std::string kFixtures = PELGRANE_FIXTURES;
constexpr const char* kArchiveSecret = "world-archive-secret";
const std::vector<std::string> kItems = {"201", "202", "501", "502"};

// Short deadlines: a page or service request gives up after 1 s, a picture after 1 s without a
// byte or 4 s in all.
constexpr FetchDeadlines kDeadlines{1, 1, 1};
constexpr auto kLongestRequest = 4s;

struct Service {
  const char* name;
  std::vector<std::string> paths;  // what misbehaves
};

const std::vector<Service> kServices = {
    {"ItemDocument", {"/mx/item.htm", "/item_get"}},
    {"StockDocument", {"/json/sib.htm"}},
    {"MobileDetail", {"/cache/wdetail/5.0/"}},
    {"Descriptions", {"/cache/wdesc/5.0", "/cache/mdesc/5.0", "/media/desc/tmall.htm"}},
    {"PropertyTool", {"/apitools/ajax_props.do"}},
    {"MakerArchive", {"/pkvw_api/down.php", "/pkvw_api/mem.php"}},
    {"LookupService", {"/cat2.aspx"}},
    // The picture both media items show, as main picture and in their descriptions.
    {"PictureHost", {"/media/pic/a.jpg"}},
};

// The category services: after one of them misbehaved, a second run with every service behaving
// must still give the items' real property ids.
bool IsCategoryService(const Service& service) {
  const std::string name = service.name;
  return name == "PropertyTool" || name == "MakerArchive" || name == "LookupService";
}

// The category data each cache file may hold (UTF-8): the whole answers of the world's services.
std::map<std::string, std::string> GoodCategoryFiles() {
  return {{"50000671.txt", ReadFile(kFixtures + "/sale/props/50000671.json")},
          {"50008055.txt", text::GbkToUtf8(ReadFile(kFixtures + "/sale/lookup/50008055.txt"))}};
}

struct Behaviour {
  const char* name;
  Misbehaviour misbehaviour;
  std::vector<std::string> onlyFor = {};  // the services whose answers are packed; empty: all
  // A whole answer with status 200, only its content is odd: the property tool's is category
  // data as far as anyone can tell, and may be cached.
  bool wholeAnswer = false;
};

const std::vector<Behaviour> kBehaviours = {
    {"NoAnswer", Misbehaviour::NoAnswer},
    {"Trickle", Misbehaviour::Trickle},
    {"TrickleBody", Misbehaviour::TrickleBody},
    {"TruncatedBody", Misbehaviour::TruncatedBody},
    {"HugeHeaders", Misbehaviour::HugeHeaders, {}, true},
    {"RedirectLoop", Misbehaviour::RedirectLoop},
    {"HugeBody", Misbehaviour::HugeBody},
    // Packed answers come from the category services; the item document stands for the rest.
    {"GzipBomb", Misbehaviour::GzipBomb, {"ItemDocument", "LookupService", "MakerArchive"}},
    {"BrokenZip", Misbehaviour::BrokenZip, {"ItemDocument", "LookupService", "MakerArchive"}},
    {"ClimbingZip", Misbehaviour::ClimbingZip, {"ItemDocument", "LookupService", "MakerArchive"}},
    {"BadBytes", Misbehaviour::BadBytes, {}, true},
    {"BacktrackBait", Misbehaviour::BacktrackBait, {}, true},
    {"Html404", Misbehaviour::Html404},
    // A picture host's refusal is that picture's own failure, never a block of the run.
    {"Html403", Misbehaviour::Html403, {"PictureHost"}},
    {"Html429", Misbehaviour::Html429, {"PictureHost"}},
};

struct MatrixCase {
  std::size_t service;
  std::size_t behaviour;
};
// Named as the test is (`ItemDocument_NoAnswer`), not as the bytes of two indices.
void PrintTo(const MatrixCase& c, std::ostream* out) {
  *out << kServices[c.service].name << "_" << kBehaviours[c.behaviour].name;
}

std::vector<MatrixCase> AllCases() {
  std::vector<MatrixCase> cases;
  for (std::size_t s = 0; s < kServices.size(); ++s) {
    for (std::size_t b = 0; b < kBehaviours.size(); ++b) {
      const auto& only = kBehaviours[b].onlyFor;
      if (only.empty() || std::find(only.begin(), only.end(), kServices[s].name) != only.end()) {
        cases.push_back({s, b});
      }
    }
  }
  return cases;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Every file below `folder`, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_directory()) files.insert(platform::Utf8FromPath(fs::relative(it->path(), folder)));
  }
  return files;
}

class HostileWorld : public EngineHarness, public ::testing::WithParamInterface<MatrixCase> {
 protected:
  void SetUp() override {
    EngineHarness::SetUp();
    net::InitializeNetwork();
    world_ = std::make_unique<world::TestWorld>(kFixtures);
    ASSERT_TRUE(net::SetExtraCaFile(world_->CaFile()));
    world::AddMediaRoutes(*world_, kFixtures);
    world::AddSaleAnswers(*world_, kFixtures + "/sale", kArchiveSecret);
    world_->SetTrickleInterval(300ms);
    // One item document for both retrieval kinds: the media items from their templates, the
    // sale items from theirs.
    const std::string host = world_->HttpHost();
    const std::string stockHost = world_->HttpsHost();
    const auto document = [host, stockHost](const std::string& id) {
      if (id == "201" || id == "202") {
        return Replace(ReadFile(kFixtures + "/media/templates/media/item/item.htm@id=" + id), "{{host}}", host);
      }
      return Replace(ReadFile(kFixtures + "/sale/item/" + id + ".htm"), "@STOCK_HOST@", stockHost);
    };
    world_->Route("GET", "/mx/item.htm", [document](const httplib::Request& req, httplib::Response& res) {
      res.set_content(document(req.get_param_value("id")), "text/html");
    });
    world_->Route("POST", "/item_get", [document](const httplib::Request& req, httplib::Response& res) {
      res.set_content(document(text::TextBetween(req.body, "_id=", "&m=")), "text/html");
    });
    fs::create_directories(root_ / "home" / "options");
    for (const std::string& id : kItems) AddRows(1, std::stoi(id));
  }
  void TearDown() override {
    engine_.reset();
    world_.reset();
    net::SetExtraCaFile("");
    EngineHarness::TearDown();
  }

  EngineSetup HostileSetup() {
    EngineSetup setup = BaseSetup();
    app::DeploymentSettings deployment;
    const std::string host = world_->HttpHost();
    deployment.taobaoItemHost = host;
    deployment.tmallDetailHost = "detail.test";
    deployment.stockDocumentHost = world_->HttpsHost();
    deployment.mobileDetailHost = host;
    deployment.itemAddressPrefix = "http://" + host + "/mx/item.htm?id=";
    deployment.itemRelayHost = host;
    deployment.openToolsHost = host;
    deployment.categoryLookupHost = host;
    deployment.makerServiceHost = host;
    deployment.archiveSecret = kArchiveSecret;
    setup.endpoints = EndpointsFrom(deployment);
    setup.credentials = {{"page88", "page-secret"}, {"relay99", "relay-secret"}};
    setup.fetchers = NetworkFetchers(kDeadlines);
    setup.categoryCacheFolder = root_ / "home" / "options";
    // Block detection as delivered: no misbehaviour here is a login or verification demand,
    // so none may pause the run (a pause would never end here).
    const BlockingSettings blocking = BlockingSettingsFrom(app::DefaultDeploymentSettings());
    setup.blockMarkers = blocking.markers;
    setup.pacing = blocking.pacing;
    return setup;
  }

  // Until the run ends. No misbehaviour here may pause it as a block; one that does would
  // never be lifted, so the run is stopped then (and the case fails on its log).
  void WaitForTheEnd() {
    while (engine_->Running()) {
      if (engine_->PausedByBlock()) {
        engine_->StopCommand([] { return StopAnswer::Yes; });
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    engine_->WaitUntilIdle();
  }

  int RequestsTo(const std::vector<std::string>& paths) const {
    int count = 0;
    for (const auto& request : world_->Requests()) {
      for (const std::string& path : paths) count += request.target.rfind(path, 0) == 0;
    }
    return count;
  }

  std::unique_ptr<world::TestWorld> world_;
};

TEST_P(HostileWorld, RunEndsInTimeAndKeepsEverythingItGot) {
  const Service& service = kServices[GetParam().service];
  const Behaviour& behaviour = kBehaviours[GetParam().behaviour];
  const int formatVersion = GetParam().behaviour % 2 == 0 ? 5 : 4;
  options_.SetMirrored(app::MirroredSettings{true, 2, formatVersion});
  for (const std::string& path : service.paths) world_->Misbehave(path, behaviour.misbehaviour);

  engine_ = std::make_unique<DownloadEngine>(HostileSetup());
  const SavePathBox box = ChosenBox();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(engine_->StartGeneration(box).started);
  WaitForTheEnd();
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(recorder_.CountLinesContaining("访问受限"), 0) << "a misbehaving server is no block";

  // The misbehaving service was asked at all, so the case tests something.
  EXPECT_GT(RequestsTo(service.paths), 0) << "nobody asked " << service.name;

  // Within the sum of the deadlines of the requests made (each one at most the longest limit),
  // with room for a loaded machine.
  const auto bound = kLongestRequest * static_cast<int>(world_->Requests().size()) + 15s;
  EXPECT_LT(took, bound) << "the run took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                         << " ms";

  // The report, the package and the job list agree: what succeeded is in the file, what failed
  // stays in the list.
  ASSERT_TRUE(recorder_.WaitFor([&] { return !recorder_.reports.empty(); }, 30s));
  const RunReport report = recorder_.reports.back();
  EXPECT_EQ(report.totalJobs, 4);
  EXPECT_EQ(report.succeeded + report.failed, 4);
  ASSERT_TRUE(report.written) << "the package was not written";
  EXPECT_EQ(static_cast<int>(jobs_.RowCount()), report.failed);

  const std::string file = ReadFile(box.packagePath);
  const std::string_view header = formatVersion == 4 ? package::header4 : package::header5;
  ASSERT_EQ(file.rfind(header, 0), 0u);
  const auto headerRecords = package::testing::ReadCsv(header);
  const auto records = package::testing::ReadCsv(file);
  ASSERT_TRUE(headerRecords.has_value());
  ASSERT_TRUE(records.has_value()) << "the package does not read back as CSV";
  const std::size_t width = formatVersion == 4 ? 46 : 50;
  std::set<std::string> idsInFile;
  ASSERT_GE(records->size(), headerRecords->size());
  const std::size_t idColumn = formatVersion == 4 ? 43 : 36;
  for (std::size_t r = headerRecords->size(); r < records->size(); ++r) {
    ASSERT_EQ((*records)[r].size(), width) << "row " << r;
    idsInFile.insert((*records)[r][idColumn]);
  }
  EXPECT_EQ(records->size() - headerRecords->size(), static_cast<std::size_t>(report.succeeded));
  EXPECT_EQ(idsInFile.size(), static_cast<std::size_t>(report.succeeded));
  std::set<std::string> idsLeft;
  for (const auto& row : jobs_.Rows()) idsLeft.insert(row.id);
  for (const std::string& id : kItems) {
    EXPECT_NE(idsInFile.count(id) + idsLeft.count(id), 0u) << "item " << id << " was lost";
  }

  // Files only in the package folder (the package and its pictures) and the options folder.
  for (const std::string& file : FilesBelow(root_)) {
    const bool allowed = file.rfind("out/", 0) == 0 || file.rfind("home/options/", 0) == 0;
    EXPECT_TRUE(allowed) << "written outside: " << file;
    EXPECT_EQ(file.find("pelgrane-climbed"), std::string::npos) << file;
  }
  for (const fs::path& above : {root_.parent_path(), fs::current_path()}) {
    EXPECT_FALSE(fs::exists(above / "pelgrane-climbed.txt")) << above;
  }

  // A cut-short or error answer never becomes a category file.
  if (behaviour.wholeAnswer) return;
  const std::map<std::string, std::string> good = GoodCategoryFiles();
  for (const std::string& file : FilesBelow(root_ / "home" / "options")) {
    const auto known = good.find(file);
    EXPECT_TRUE(known != good.end()) << "unexpected category file " << file;
    if (known != good.end()) {
      EXPECT_EQ(ReadFile(root_ / "home" / "options" / file), known->second) << file;
    }
  }
  if (!IsCategoryService(service)) return;

  // The next run, with every service behaving, gives the clothing and food items their ids.
  for (const std::string& path : service.paths) world_->Misbehave(path, Misbehaviour::None);
  engine_.reset();
  while (jobs_.RowCount() > 0) jobs_.DeleteRow(0);
  AddRows(1, 501);
  AddRows(1, 502);
  options_.SetMirrored(app::MirroredSettings{true, 2, 5});
  const std::string folder = (root_ / "out").string() + "/";
  const SavePathBox again{false, folder + "again.csv", folder, "again"};
  engine_ = std::make_unique<DownloadEngine>(HostileSetup());
  ASSERT_TRUE(engine_->StartGeneration(again).started);
  engine_->WaitUntilIdle();
  ASSERT_TRUE(recorder_.WaitFor([&] { return recorder_.reports.size() == 2; }, 30s));
  const auto rows = package::testing::ReadCsv(ReadFile(again.packagePath));
  ASSERT_TRUE(rows.has_value() && rows->size() == 5u) << "three header lines and two items";
  const auto& names = (*rows)[1];
  const auto column = [&names](const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  std::map<std::string, std::string> cateProps;
  for (std::size_t r = 3; r < rows->size(); ++r)
    cateProps[(*rows)[r][column("num_id")]] = (*rows)[r][column("cateProps")];
  EXPECT_NE(cateProps["501"].find("20000:3255561;20021:3323086;"), std::string::npos) << cateProps["501"];
  EXPECT_NE(cateProps["502"].find("20000:118093;31600:3266779;"), std::string::npos) << cateProps["502"];
}

INSTANTIATE_TEST_SUITE_P(Matrix, HostileWorld, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                           return std::string(kServices[info.param.service].name) + "_" +
                                  kBehaviours[info.param.behaviour].name;
                         });

// Without misbehaviour every item succeeds and every service of the matrix is asked: the
// matrix's cases start from a run that reaches all of them.
class WellBehavedWorld : public HostileWorld {};

TEST_F(WellBehavedWorld, GivesEveryItemAndAsksEveryService) {
  options_.SetMirrored(app::MirroredSettings{true, 2, 5});
  engine_ = std::make_unique<DownloadEngine>(HostileSetup());
  ASSERT_TRUE(engine_->StartGeneration(ChosenBox()).started);
  engine_->WaitUntilIdle();
  ASSERT_TRUE(recorder_.WaitFor([&] { return !recorder_.reports.empty(); }, 30s));
  EXPECT_EQ(recorder_.reports.back().succeeded, 4);
  for (const Service& service : kServices) EXPECT_GT(RequestsTo(service.paths), 0) << service.name;
}

// A complete property tool answer too short for the cache file's rule is kept for the run: two
// items of its category ask for it once.
TEST_F(WellBehavedWorld, ShortCategoryAnswerIsAskedForOncePerRun) {
  world_->Route("GET", "/apitools/ajax_props.do", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"item_props\":[]}", "text/html");
  });
  while (jobs_.RowCount() > 0) jobs_.DeleteRow(0);
  AddRows(1, 501);
  AddRows(1, 501);
  engine_ = std::make_unique<DownloadEngine>(HostileSetup());
  ASSERT_TRUE(engine_->StartGeneration(ChosenBox()).started);
  engine_->WaitUntilIdle();
  ASSERT_TRUE(recorder_.WaitFor([&] { return !recorder_.reports.empty(); }, 30s));
  EXPECT_EQ(recorder_.reports.back().succeeded, 2);
  EXPECT_EQ(RequestsTo({"/apitools/ajax_props.do"}), 1);
}

// The property tool meets a block in place of the category data: a verification page (long
// enough for the cache's size rule) or a 429. Neither is category data: the request goes again
// once the run goes on, so both items of the category get their real properties, and the cache
// and the run's memory hold only the real answer.
class BlockedCategoryWorld : public HostileWorld {};

TEST_F(BlockedCategoryWorld, TurnedAwayRequestIsSentAgainAfterThePause) {
  const std::string verification = "<html><head><title>verify</title></head><body><script>var x5secdata='" +
                                   std::string(900, 'q') +
                                   "';location.href='/_____tmd_____/punish';</script></body></html>";
  const struct {
    const char* name;
    int status;
    std::string body;
  } cases[] = {{"VerificationPage", 200, verification}, {"TooManyRequests", 429, "<html>busy</html>"}};
  const std::string props = ReadFile(kFixtures + "/sale/props/50000671.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = std::make_shared<std::atomic<bool>>(false);
    world_->Route("GET", "/apitools/ajax_props.do",
                  [status = c.status, body = c.body, props, refused](const httplib::Request&, httplib::Response& res) {
                    if (!refused->exchange(true)) {
                      res.status = status;
                      res.set_content(body, "text/html");
                    } else {
                      res.set_content(props, "text/html");
                    }
                  });
    world_->ClearRequests();
    fs::remove_all(root_ / "home" / "options");
    fs::create_directories(root_ / "home" / "options");
    while (jobs_.RowCount() > 0) jobs_.DeleteRow(0);
    AddRows(1, 501);
    AddRows(1, 501);
    const std::size_t reportsBefore = recorder_.ReportCount();
    EngineSetup setup = HostileSetup();
    setup.pacing.slowdownStart = 100ms;  // every service is one host here: keep the slow-down short
    engine_ = std::make_unique<DownloadEngine>(std::move(setup));
    const std::string folder = (root_ / "out").string() + "/";
    const SavePathBox box{false, folder + c.name + ".csv", folder, c.name};
    ASSERT_TRUE(engine_->StartGeneration(box).started);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (engine_->Running() && std::chrono::steady_clock::now() < deadline) {
      if (engine_->PausedByBlock()) engine_->Resume();  // as the command line does after its wait
      std::this_thread::sleep_for(5ms);
    }
    engine_->WaitUntilIdle();
    ASSERT_TRUE(recorder_.WaitFor([&] { return recorder_.reports.size() > reportsBefore; }, 30s));
    EXPECT_EQ(recorder_.reports.back().succeeded, 2);
    // The refused request is sent again; the other item of the category, waiting for the lock
    // meanwhile, may have asked once more before the answer was in the run's memory.
    const int asked = RequestsTo({"/apitools/ajax_props.do"});
    EXPECT_GE(asked, 2);
    EXPECT_LE(asked, 3);
    EXPECT_EQ(ReadFile(root_ / "home" / "options" / "50000671.txt"), props) << "only the real answer is cached";
    const auto rows = package::testing::ReadCsv(ReadFile(box.packagePath));
    ASSERT_TRUE(rows.has_value() && rows->size() == 5u) << "three header lines and two items";
    const auto& names = (*rows)[1];
    const std::size_t cateProps =
        static_cast<std::size_t>(std::find(names.begin(), names.end(), "cateProps") - names.begin());
    for (std::size_t r = 3; r < rows->size(); ++r) {
      EXPECT_NE((*rows)[r][cateProps].find("20000:3255561;20021:3323086;"), std::string::npos) << (*rows)[r][cateProps];
    }
    engine_.reset();
  }
}

}  // namespace
}  // namespace pelgrane::engine::testing
