// Collection against the loopback world, through the real PageRequest: item pages of every
// id and title form, shop and category result pages of every layout, many-page shops.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/clock.h"
#include "app/log_timestamp.h"
#include "app/operation_log.h"
#include "collect/add_to_list.h"
#include "collect/job_list.h"
#include "collect/program_collect_environment.h"
#include "collect_test_support.h"
#include "net/cookie_store.h"
#include "net/network_setup.h"
#include "net/page_request.h"
#include "text/gbk_search.h"
#include "world/test_world.h"

namespace pelgrane::collect {
namespace {

using testing::G;

// Binary mode keeps GBK bytes and line ends as they are on disk. A file that cannot be opened
// gives an empty string and no error here, so a misspelt name shows up later as missing rows.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(PELGRANE_FIXTURES) + "/collect/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Turns one template page into page number of total. The item count is twice the total because
// each filled page lists two items.
std::string Fill(std::string page, int number, int total) {
  page = text::ReplaceText(page, "{PAGE}", std::to_string(number));
  page = text::ReplaceText(page, "{TOTAL}", std::to_string(total));
  return text::ReplaceText(page, "{COUNT}", std::to_string(total * 2));
}

// The address is not part of the expectation, because ExpectRows derives it from the id.
struct ExpectedRow {
  std::string id;
  std::string name;  // UTF-8
  std::string price;
};

// Runs the add command against a local server. A test first routes the pages it needs, then calls
// Add, and afterwards compares the job list, the logged lines and the recorded requests. Clock,
// log, job list, box and page counters live as long as the test, so several Add calls in one test
// build on each other.
class CollectWorld : public ::testing::Test {
 protected:
  // The fixed time makes the timestamp of each log line predictable. The clock member has to stay
  // declared before the log that is constructed with it.
  CollectWorld() : world_(PELGRANE_FIXTURES), clock_(app::FromLocalDateTime({2016, 2, 18, 9, 5, 7})), log_(clock_) {}

  void SetUp() override {
    net::InitializeNetwork();
    // The shop pages are fetched over HTTPS from the local server, so its CA has to be accepted
    // before the first request. A failure here keeps the test body from running.
    ASSERT_TRUE(net::SetExtraCaFile(world_.CaFile()));
    app::DeploymentSettings deployment;
    // Addresses built from listed ids use this host, which is what ExpectRows checks for.
    deployment.taobaoItemHost = world_.HttpHost();
    deployment.tmallDetailHost = "detail.tmall.test";
    environment_ = ProgramCollectEnvironment(log_, jobs_, deployment);
    shopHost_ = world_.HttpsHost();
  }
  // The extra CA is not held by the fixture, so it is put back to an empty path for the tests that
  // follow.
  void TearDown() override { net::SetExtraCaFile(""); }

  std::string ItemAddress(const std::string& file) { return "http://" + world_.HttpHost() + "/collect/item/" + file; }

  // Serves `path` below the shop host ("/" + host + path) with a page chosen by pageNum.
  void ServeShop(const std::string& path, std::function<std::string(int page)> body) {
    // The handler is called long after this function has returned, so it holds its own copy of
    // body.
    world_.Route("GET", "/" + shopHost_ + path, [body](const httplib::Request& request, httplib::Response& response) {
      // The first request of a shop listing has no pageNum and is answered with page 1.
      const int page = request.has_param("pageNum") ? std::stoi(request.get_param_value("pageNum")) : 1;
      response.set_content(body(page), "text/html");
    });
  }

  void Add(CollectMode mode, const std::string& boxText, const PageRangeQuestion& question = {}) {
    box_.SetCollectMode(mode);
    // An empty text leaves the box alone. Setting text replaces pasted addresses, so tests that
    // paste first must pass an empty string here.
    if (!boxText.empty()) box_.SetText(boxText);
    AddToList(box_, source_, environment_, question);
  }

  // The lines collection logged, UTF-8, each checked for and stripped of the timestamp.
  std::vector<std::string> LoggedLines() {
    const std::string stamp = app::LogTimestamp(clock_);
    // Covers everything logged since the test began, not just since the last call, so a test that
    // adds in a loop gets the lines of all its passes.
    std::string added = log_.Text().substr(app::InitialLogText().size());
    std::vector<std::string> lines;
    for (std::size_t end = added.find("\r\n"); end != std::string::npos; end = added.find("\r\n")) {
      std::string line = added.substr(0, end);
      // Removes the line together with its CR LF; whatever is left after the loop is text without
      // a line end, which is reported below.
      added.erase(0, end + 2);
      EXPECT_TRUE(line.starts_with(stamp)) << text::GbkToUtf8(line);
      lines.push_back(text::GbkToUtf8(line.substr(stamp.size())));
    }
    EXPECT_TRUE(added.empty()) << "unterminated log text: " << text::GbkToUtf8(added);
    return lines;
  }

  std::vector<std::string> RequestTargets() {
    std::vector<std::string> targets;
    for (const auto& request : world_.Requests()) targets.push_back(request.target);
    return targets;
  }

  // pageNum of every request to the shop search page, 0 for the analysis request without one.
  std::vector<int> PagesRequested() {
    std::vector<int> pages;
    for (const std::string& target : RequestTargets()) {
      const std::size_t at = target.find("pageNum=");
      // The number starts 8 characters behind the match, the length of "pageNum="; stoi stops by
      // itself at a following & or at the end.
      pages.push_back(at == std::string::npos ? 0 : std::stoi(target.substr(at + 8)));
    }
    return pages;
  }

  void ExpectRows(const std::vector<ExpectedRow>& expected) {
    const std::vector<JobRow> rows = jobs_.Rows();
    // Guards the indexing below. Inside a helper it leaves only this function, so the calling test
    // still goes on to its next check.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].id, expected[i].id) << "row " << i;
      EXPECT_EQ(rows[i].title, G(expected[i].name)) << "row " << i;
      EXPECT_EQ(rows[i].price, expected[i].price) << "row " << i;
      // The row's address is built from the item host and the id, not copied from the link on the
      // result page, which may name another host or carry more parameters.
      EXPECT_EQ(rows[i].address, "http://" + world_.HttpHost() + "/item.htm?id=" + expected[i].id) << "row " << i;
    }
  }

  world::TestWorld world_;
  app::FakeClock clock_;
  app::OperationLog log_;
  JobList jobs_;
  AddressBox box_;
  // Page counters survive from one Add to the next, so a test can preset them to imitate an
  // earlier listing.
  ListSource source_;
  CollectEnvironment environment_;
  std::string shopHost_;
};

TEST_F(CollectWorld, ThreePastedAddressesWithBlankLinesBetweenThem) {
  // Lines that are empty or hold only blanks must vanish before the addresses are read; one that
  // survived would be taken as an address and stop the command.
  box_.AcceptMultiAddress(ItemAddress("item.htm?id=101") + "\r\n\r\n \r\n" + ItemAddress("item.htm?id=102") +
                          "\r\n\t\r\n\r\n" + ItemAddress("item.htm?id=103") + "\r\n");
  Add(CollectMode::SingleItem, "");

  const std::vector<JobRow> rows = jobs_.Rows();
  ASSERT_EQ(rows.size(), 3u);
  // The double-quote form (UTF-8 page), the single-quote form (GBK), the input-field form.
  const JobRow expected[] = {
      {G("夏季新款连衣裙-淘宝网"), "", ItemAddress("item.htm?id=101"), "101"},
      {G("男士休闲裤 宽松-淘宝网"), "", ItemAddress("item.htm?id=102"), "102"},
      {G("儿童积木 益智"), "", ItemAddress("item.htm?id=103"), "103"},
  };
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i;
  EXPECT_EQ(LoggedLines(), std::vector<std::string>{"  宝贝列表完成 【共提取了：  3  个宝贝】"});
  // The box shows a marker while the addresses themselves are kept apart from its text.
  EXPECT_EQ(box_.Text(), G("已粘贴多行地址"));

  // The box keeps its marker, so adding again adds the same items again.
  Add(CollectMode::SingleItem, "");
  // Adding does not look for duplicates: the same three items are appended once more, 3 + 3 = 6.
  EXPECT_EQ(jobs_.RowCount(), 6u);
}

TEST_F(CollectWorld, TypedAddressReplacesPastedOnesAndTheCountCoversTheWholeList) {
  // This row was there before, so the completion line must say 2 although only one item is added:
  // it reports the length of the list.
  jobs_.AppendRow({"earlier", "", "", "1"});
  box_.SetPastedAddresses(ItemAddress("item.htm?id=101"));
  source_.totalPages = 40;  // left by an earlier listing: single-item mode never reads result pages
  Add(CollectMode::SingleItem, "  " + ItemAddress("item.htm?id=104") + " ");

  // The typed text takes the place of the pasted addresses with its blanks; trimming happens only
  // when the lines are read, as the row's address below shows.
  EXPECT_EQ(box_.PastedAddresses(), "  " + ItemAddress("item.htm?id=104") + " ");
  ASSERT_EQ(jobs_.RowCount(), 2u);
  // The J_itemId form and the "<title >" form; the title is kept untrimmed.
  EXPECT_EQ(jobs_.Rows()[1], (JobRow{G("天猫 保温杯 500ml"), "", ItemAddress("item.htm?id=104"), "104"}));
  EXPECT_EQ(LoggedLines(), std::vector<std::string>{"  宝贝列表完成 【共提取了：  2  个宝贝】"});
  EXPECT_EQ(RequestTargets(), std::vector<std::string>{"/collect/item/item.htm?id=104"});
}

TEST_F(CollectWorld, UnrecognisedSecondLineStopsTheCommand) {
  // The second address is answered with a page that is no item. What was added before it stays,
  // and the third address is not requested.
  box_.AcceptMultiAddress(ItemAddress("item.htm?id=101") + "\r\n" + ItemAddress("not_item.html") + "\r\n" +
                          ItemAddress("item.htm?id=103"));
  Add(CollectMode::SingleItem, "");

  ASSERT_EQ(jobs_.RowCount(), 1u);
  EXPECT_EQ(jobs_.Cell(0, JobColumn::Id), "101");
  EXPECT_EQ(LoggedLines(), std::vector<std::string>{"  地址不正确，未识别到宝贝！"});
  EXPECT_EQ(RequestTargets(),
            (std::vector<std::string>{"/collect/item/item.htm?id=101", "/collect/item/not_item.html"}));
}

TEST_F(CollectWorld, UnreachableItemPageIsAnUnrecognisedAddress) {
  // A page the server does not have ends like one without an id, with the same message and no
  // separate network error.
  Add(CollectMode::SingleItem, "http://" + world_.HttpHost() + "/collect/item/missing.htm");
  EXPECT_EQ(jobs_.RowCount(), 0u);
  EXPECT_EQ(LoggedLines(), std::vector<std::string>{"  地址不正确，未识别到宝贝！"});
}

TEST_F(CollectWorld, EveryTemplateGivesIdsNamesAndPrices) {
  struct Case {
    std::string fixture;
    std::vector<ExpectedRow> rows;
  };
  const Case cases[] = {
      // Items before "排序" and after "到第" are outside the item area.
      {"template1.html", {{"1101", "连衣裙 夏季 新款", "128.00"}, {"1102", "雪纺衫 短袖", "59.90"}}},
      {"template2.html",
       {{"1201", "真皮钱包 男", "88.00 "}, {"1202", "卡包 多卡位", "35.00 "}, {"1203", "钥匙包", "19.90 "}}},
      {"template3.html", {{"1301", "茶叶 龙井 250克", "168.00"}, {"1302", "普洱 熟茶", "99.00"}}},
      {"template4.html", {{"1401", "天猫 运动鞋 跑步", "299.00"}, {"1402", "天猫 篮球鞋", "459.00"}}},
      {"template5.html", {{"1501", "天猫 电饭煲 4L", "399.00"}, {"1502", "天猫 电压力锅", ""}}},
      // The link without "&" after its id adds no row, but its price still takes its position.
      {"template6.html", {{"1601", "手机壳 透明", "9.90"}, {"1603", "钢化膜", "12.00"}}},
      {"template7.html", {{"1701", "毛笔 狼毫", "25.00"}, {"1702", "宣纸 四尺", "60.00"}}},
  };
  // Each pass routes the same path again with another layout, so rows and recorded requests have
  // to be cleared to keep the cases apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    jobs_.DeleteAllRows();
    world_.ClearRequests();
    const std::string page = ReadFixture("shop/" + c.fixture);
    ServeShop("/search.htm", [page](int) { return page; });
    Add(CollectMode::Shop, "https://" + shopHost_ + "/index.htm");
    ExpectRows(c.rows);
    // Page 1 is fetched twice: once without a number to learn the page count, and once as the
    // first page to read.
    EXPECT_EQ(PagesRequested(), (std::vector<int>{0, 1}));
  }
}

TEST_F(CollectWorld, ShopListingLogsEveryStep) {
  const std::string page = ReadFixture("shop/template1.html");
  ServeShop("/search.htm", [page](int) { return page; });
  Add(CollectMode::Shop, "https://" + shopHost_ + "/");
  // The whole log in order: analysis, number of items found, page range, one pair of lines for the
  // page read, and the completion line.
  const std::vector<std::string> expected = {
      "  正在分析地址……",
      "  共搜索到：2 个商品",
      "  宝贝页码从第 1 页到第  1  页下载，总页码数是 1 页！",
      "  线程：1  正在读取宝贝列表 第：  1 /1 页",
      "  线程：1  读取成功，成功提取了：  2  个宝贝",
      "  宝贝列表完成 【共提取了：  2  个宝贝】",
  };
  EXPECT_EQ(LoggedLines(), expected);
  EXPECT_EQ(RequestTargets(), (std::vector<std::string>{"/" + shopHost_ + "/search.htm?search=y",
                                                        "/" + shopHost_ + "/search.htm?search=y&pageNum=1"}));
}

TEST_F(CollectWorld, ListingRequestsCarryTheLoginCookies) {
  // As the login browser hands its cookies over after the user logged in.
  ASSERT_EQ(net::ImportCookies("Set-Cookie: _tb_token_=login123; Path=/", "127.0.0.1"), 1);
  const std::string page = ReadFixture("shop/template2.html");
  ServeShop("/search.htm", [page](int) { return page; });
  Add(CollectMode::Shop, "https://" + shopHost_ + "/");
  // The cookie store is shared by the whole process. Clearing it before the checks keeps the login
  // out of later tests even if an assertion ends this one; the requests are already recorded.
  net::ClearCookies();
  const std::vector<world::RecordedRequest> requests = world_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Both the analysis request and the page request must carry the login.
  for (const auto& request : requests) {
    EXPECT_NE(request.Header("Cookie").find("_tb_token_=login123"), std::string::npos) << request.target;
  }
}

TEST_F(CollectWorld, FortyPageShopAsksForARangeAndReadsOnlyAnAcceptedOne) {
  const std::string page = ReadFixture("shop/paged.html");
  ServeShop("/search.htm", [page](int number) { return Fill(page, number, 40); });
  const std::string address = "https://" + shopHost_ + "/index.htm";

  struct Case {
    PageRange answer;
    std::string message;  // UTF-8, "" when accepted
    int firstPage;
    int lastPage;
  };
  // With 40 pages, 1-36 and 5-40 both differ by 35 and are accepted. 1-37 differs by 36, and 40-40
  // does not start below the last page. For the refused ones the pages are given as 0, meaning
  // that no page is read.
  const Case cases[] = {
      {{1, 36}, "", 1, 36},
      {{1, 37}, "超始页大于结束页或间隔大于35页！请修改！", 0, 0},
      {{40, 40}, "起始页或结束页输入有误！请修改！", 0, 0},
      {{5, 40}, "", 5, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer.start) + "-" + std::to_string(c.answer.end));
    jobs_.DeleteAllRows();
    world_.ClearRequests();
    std::vector<int> asked;
    Add(CollectMode::Shop, address, [&](int totalPages) -> std::optional<PageRange> {
      asked.push_back(totalPages);
      EXPECT_EQ(text::GbkToUtf8(PageRangeMessage(CheckPageRange(c.answer, totalPages))), c.message);
      // The answer is handed back even when it breaks the rules, so the refusal has to come from
      // the command and not from the question.
      return c.answer;
    });
    // The question is put exactly once with the full total; a refused answer is not followed by a
    // second question.
    EXPECT_EQ(asked, std::vector<int>{40});

    std::vector<int> expectedPages = {0};
    // A first page of 0 stops the loop at once, so for a refused range only the analysis request,
    // noted as 0, is expected.
    for (int n = c.firstPage; c.firstPage > 0 && n <= c.lastPage; ++n) expectedPages.push_back(n);
    EXPECT_EQ(PagesRequested(), expectedPages);
    const std::size_t pagesRead = expectedPages.size() - 1;
    // Two items per page read; the analysis request is left out because it adds no rows.
    EXPECT_EQ(jobs_.RowCount(), 2 * pagesRead);
    if (pagesRead > 0) {
      // Ids are made of 9, the page number and the position on the page, so a range starting at
      // page 5 must begin with 9501. This proves that reading really started at the chosen page.
      EXPECT_EQ(jobs_.Cell(0, JobColumn::Id), "9" + std::to_string(c.firstPage) + "01");
      EXPECT_EQ(jobs_.Cell(0, JobColumn::Title), G("第" + std::to_string(c.firstPage) + "页 宝贝一"));
    }
  }
  // These are the lines of all four cases together. The first one looked for names the full range
  // 1 to 40, although no case reads all of it; the last belongs to 5-40, which adds 36 * 2 = 72
  // items.
  const std::vector<std::string> lines = LoggedLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  宝贝页码从第 1 页到第  40  页下载，总页码数是 40 页！"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  线程：1  正在读取宝贝列表 第：  36 /36 页"), lines.end());
  EXPECT_EQ(lines.back(), "  宝贝列表完成 【共提取了：  72  个宝贝】");
}

TEST_F(CollectWorld, ThirtyFivePagesAreReadWithoutAQuestion) {
  const std::string page = ReadFixture("shop/paged.html");
  // 35 is the largest total that is read without asking.
  ServeShop("/search.htm", [page](int number) { return Fill(page, number, 35); });
  bool asked = false;
  Add(CollectMode::Shop, "https://" + shopHost_ + "/", [&](int) -> std::optional<PageRange> {
    asked = true;
    // If the question were put after all, this answer would refuse the listing, and the page and
    // row counts below would fail too.
    return std::nullopt;
  });
  EXPECT_FALSE(asked);
  std::vector<int> expectedPages = {0};
  for (int n = 1; n <= 35; ++n) expectedPages.push_back(n);
  EXPECT_EQ(PagesRequested(), expectedPages);
  EXPECT_EQ(jobs_.RowCount(), 70u);
  // After a complete listing both counters stand at the last page.
  EXPECT_EQ(source_.pagesDone, 35);
  EXPECT_EQ(source_.totalPages, 35);
}

TEST_F(CollectWorld, CategoryAddressForms) {
  struct Case {
    std::string addressPath;  // after "https://" + shop host
    std::string servedPath;   // the result page path below the shop host
    std::string firstTarget;  // after "/" + shop host
  };
  // A category path with a hot-sale order becomes a search address: 123-4 gives catId=123, without
  // the part behind the second dash. A search address keeps its scid and has the hot-sale order
  // appended. The last form keeps its own path and parameters, loses the fragment and gets just
  // the page number.
  const Case cases[] = {
      {"/category-123-4.htm?search=y&orderType=hotsell_desc", "/search.htm",
       "/search.htm?&search=y&catId=123&viewType=grid&orderType=_hotsell&pageNum=1"},
      {"/category-123456789.htm?search=y&orderType=hotsell_desc", "/search.htm",
       "/search.htm?&search=y&catId=123456789&viewType=grid&orderType=_hotsell&pageNum=1"},
      {"/search.htm?search=y&scid=555&viewType=grid", "/search.htm",
       "/search.htm?&search=y&scid=555&viewType=grid&orderType=_hotsell&pageNum=1"},
      {"/category-88.htm?search=y&scid=88&x=1#bd", "/category-88.htm",
       "/category-88.htm?search=y&scid=88&x=1&pageNum=1"},
  };
  const std::string page = ReadFixture("shop/template2.html");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addressPath);
    jobs_.DeleteAllRows();
    world_.ClearRequests();
    ServeShop(c.servedPath, [page](int) { return page; });
    Add(CollectMode::List, "https://" + shopHost_ + c.addressPath);
    const std::string expected = "/" + shopHost_ + c.firstTarget;
    // In list mode the analysis request already carries pageNum=1, so the same target is requested
    // twice: once to learn the page count and once to read the page.
    EXPECT_EQ(RequestTargets(), (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(jobs_.RowCount(), 3u);
  }
}

// Category links carry a "#bd" fragment; the pages must still be asked for one by one.
TEST_F(CollectWorld, FragmentOfACategoryAddressNeverHidesThePageNumber) {
  const std::string page = ReadFixture("shop/paged.html");
  ServeShop("/categoryp-9.htm", [page](int number) { return Fill(page, number, 3); });
  Add(CollectMode::List, "https://" + shopHost_ + "/categoryp-9.htm?search=y&orderType=hotsell_desc#bd");

  // A page number placed behind the # would belong to the fragment, which is not sent to a server.
  // Each request would then bring page 1 again, and this list would not reach 2 and 3.
  EXPECT_EQ(PagesRequested(), (std::vector<int>{1, 1, 2, 3}));
  // The shop host occurs twice, as the server and as the first part of the path.
  const std::string base =
      "https://" + shopHost_ + "/" + shopHost_ + "/categoryp-9.htm?search=y&orderType=hotsell_desc";
  for (const world::RecordedRequest& request : world_.Requests()) {
    EXPECT_EQ(request.target.find('#'), std::string::npos) << request.target;
    EXPECT_EQ(request.Header("Referer").find('#'), std::string::npos) << request.Header("Referer");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // Referer begins with the listing's own address followed by a page number.
    EXPECT_EQ(request.Header("Referer").rfind(base + "&pageNum=", 0), 0u) << request.Header("Referer");
  }
  // Three pages with two items each: rows 0 and 1 come from page 1, row 2 opens page 2 and row 5
  // closes page 3.
  ASSERT_EQ(jobs_.RowCount(), 6u);
  EXPECT_EQ(jobs_.Cell(0, JobColumn::Id), "9101");
  EXPECT_EQ(jobs_.Cell(2, JobColumn::Id), "9201");
  EXPECT_EQ(jobs_.Cell(5, JobColumn::Id), "9302");
}

// Listed ids go on into request heads: only decimal digits are taken, like ids that come out
// empty the others are skipped without notice.
TEST_F(CollectWorld, ListedIdsThatAreNotDigitsAddNoRow) {
  // Four links of the same layout, so they are all matched and only the id decides. The second id
  // contains a line break and the third a letter; the closing 1/1 supplies the page count without
  // which no page would be read.
  const std::string page =
      "<a class=\"item-name\" href=\"//item.test/item.htm?id=2001\" target=\"_blank\">good</a>\n"
      "<a class=\"item-name\" href=\"//item.test/item.htm?id=2002\r\nCookie: injected=1\" target=\"_blank\">bad</a>\n"
      "<a class=\"item-name\" href=\"//item.test/item.htm?id=20x3\" target=\"_blank\">letters</a>\n"
      "<a class=\"item-name\" href=\"//item.test/item.htm?id=2004\" target=\"_blank\">good too</a>\n"
      "<span class=\"page-info\">1/1</span>";
  ServeShop("/search.htm", [page](int) { return page; });
  Add(CollectMode::Shop, "https://" + shopHost_ + "/");
  // A bad id drops only its own row; the good link behind it is still taken.
  ASSERT_EQ(jobs_.RowCount(), 2u);
  EXPECT_EQ(jobs_.Cell(0, JobColumn::Id), "2001");
  EXPECT_EQ(jobs_.Cell(1, JobColumn::Id), "2004");
}

TEST_F(CollectWorld, UnusableAddressesAreRefusedBeforeAnyRequest) {
  struct Case {
    CollectMode mode;
    std::string address;
    std::string message;
  };
  // The first two are hosts of single items, not shops. The third has no slash after the host. The
  // last names a scid but lacks the parameters around it that the accepted search form has.
  const Case cases[] = {
      {CollectMode::Shop, "http://" + world_.HttpHost() + "/item.htm?id=101", "  店铺地址不正确，未识别到宝贝！"},
      {CollectMode::Shop, "https://detail.tmall.test/item.htm?id=1", "  店铺地址不正确，未识别到宝贝！"},
      {CollectMode::Shop, "https://shop-without-slash.test", "  店铺地址不正确，未识别到宝贝！"},
      {CollectMode::List, "https://" + shopHost_ + "/search.htm?scid=555", "  分类地址不正确，未识别到宝贝！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Add(c.mode, c.address);
  }
  EXPECT_TRUE(RequestTargets().empty());
  const std::vector<std::string> lines = LoggedLines();
  ASSERT_EQ(lines.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(lines[2 * i], "  正在分析地址……");
    EXPECT_EQ(lines[2 * i + 1], cases[i].message);
  }
}

TEST_F(CollectWorld, FirstPageWithoutPageInformationKeepsTheCounters) {
  const std::string page = ReadFixture("shop/no_pages.html");
  ServeShop("/search.htm", [page](int) { return page; });
  ServeShop("/category-5.htm", [page](int) { return page; });
  // Values other than zero make it visible if the listing reset the counters or took them for its
  // own.
  source_.totalPages = 7;
  source_.pagesDone = 3;
  Add(CollectMode::Shop, "https://" + shopHost_ + "/");
  Add(CollectMode::List, "https://" + shopHost_ + "/category-5.htm?a=1&scid=5&b=2");
  EXPECT_EQ(source_.totalPages, 7);
  EXPECT_EQ(source_.pagesDone, 3);
  // The number of items found stays blank, and the listing ends before any page is read. Shop and
  // category differ only in the last message.
  const std::vector<std::string> expected = {
      "  正在分析地址……", "  共搜索到： 个商品", "  该店铺未识别到宝贝！",
      "  正在分析地址……", "  共搜索到： 个商品", "  该分类未识别到宝贝！",
  };
  EXPECT_EQ(LoggedLines(), expected);
  EXPECT_EQ(jobs_.RowCount(), 0u);
}

TEST_F(CollectWorld, AFailedResultPageIsCountedAndTheNextOneFollows) {
  const std::string page = ReadFixture("shop/paged.html");
  world_.Route("GET", "/" + shopHost_ + "/search.htm",
               [page](const httplib::Request& request, httplib::Response& response) {
                 const int number = request.has_param("pageNum") ? std::stoi(request.get_param_value("pageNum")) : 1;
                 // Only page 2 fails, and with an error status and no body. The analysis request
                 // counts as page 1 here, so the total of 3 is still learned.
                 if (number == 2) {
                   response.status = 500;
                   return;
                 }
                 response.set_content(Fill(page, number, 3), "text/html");
               });
  Add(CollectMode::Shop, "https://" + shopHost_ + "/");
  EXPECT_EQ(jobs_.RowCount(), 4u);
  const std::vector<std::string> lines = LoggedLines();
  // The last seven lines are two for each of the three pages and the completion line.
  const std::vector<std::string> tail(lines.end() - 7, lines.end());
  // The number on the success line is the running total and not the page's own yield: the failed
  // page 2 repeats 2, and page 3 brings it to 4.
  const std::vector<std::string> expected = {
      "  线程：1  正在读取宝贝列表 第：  1 /3 页", "  线程：1  读取成功，成功提取了：  2  个宝贝",
      "  线程：1  正在读取宝贝列表 第：  2 /3 页", "  线程：1  读取成功，成功提取了：  2  个宝贝",
      "  线程：1  正在读取宝贝列表 第：  3 /3 页", "  线程：1  读取成功，成功提取了：  4  个宝贝",
      "  宝贝列表完成 【共提取了：  4  个宝贝】",
  };
  EXPECT_EQ(tail, expected);
}

// The shop search pages in the hostile-server matrix: the analysis request or the page reading
// misbehaves in every way the world knows. Collection ends within the deadlines of its requests
// (shortened to 1 s here), adds only rows with item ids, and ends every log line.
struct HostileShopCase {
  // Also becomes the last part of the test's name, so it has to be unique in the matrix and made
  // of letters and digits only.
  const char* name;
  world::Misbehaviour misbehaviour;
};

// GoogleTest finds this overload by the argument's type and shows the name; without it a parameter
// would be printed as raw bytes.
void PrintTo(const HostileShopCase& c, std::ostream* out) { *out << c.name; }

class HostileShop : public CollectWorld, public ::testing::WithParamInterface<HostileShopCase> {};

TEST_P(HostileShop, ListingEndsAndAddsOnlyWholeRows) {
  // Replaces the program's fetch function but still goes through the real PageRequest, so that a
  // silent server costs one second per request.
  environment_.fetchPage = [](const std::string& address) {
    net::PageRequestOptions options;
    options.timeoutSeconds = 1;
    return net::PageRequest(address, options);
  };
  // A pause of 300 ms stays well below the 1 s limit, so the gap between two pieces alone never
  // reaches it.
  world_.SetTrickleInterval(std::chrono::milliseconds(300));
  const std::string page = ReadFixture("shop/template1.html");
  ServeShop("/search.htm", [page](int) { return page; });
  for (const bool analysis : {true, false}) {
    SCOPED_TRACE(analysis ? "analysis request" : "page request");
    jobs_.DeleteAllRows();
    world_.ClearRequests();
    const std::string path = "/" + shopHost_ + "/search.htm";
    // The first pass names the path alone and the second the full target of the page request. In
    // the second pass the analysis therefore gets its normal page and the listing goes on until it
    // meets the fault.
    world_.Misbehave(analysis ? path : path + "?search=y&pageNum=1", GetParam().misbehaviour);
    const auto started = std::chrono::steady_clock::now();
    Add(CollectMode::Shop, "https://" + shopHost_ + "/");
    const auto took = std::chrono::steady_clock::now() - started;
    // Takes the fault back under the same key, since the one set on the path in the first pass
    // must not reach into the second.
    world_.Misbehave(analysis ? path : path + "?search=y&pageNum=1", world::Misbehaviour::None);
    // Each request at most its 1 s limit (a redirect loop is one request of many hops).
    EXPECT_LT(took, std::chrono::seconds(static_cast<int>(world_.Requests().size()) + 10));
    // Without a request the remaining checks would pass without having tested anything.
    EXPECT_GT(world_.Requests().size(), 0u);
    // How many rows arrive depends on the fault, so no count is expected; whatever was added must
    // have an id of decimal digits.
    for (const JobRow& row : jobs_.Rows()) {
      EXPECT_FALSE(row.id.empty());
      EXPECT_EQ(row.id.find_first_not_of("0123456789"), std::string::npos) << row.id;
    }
    // Called for the checks it makes, not for its result. The log is not cleared between the
    // passes, so the second call covers the first pass again.
    LoggedLines();  // every line stamped and ended
  }
}

// Each fault becomes a test of its own with a fresh fixture, so one that fails does not keep the
// others from running.
INSTANTIATE_TEST_SUITE_P(Matrix, HostileShop,
                         ::testing::Values(HostileShopCase{"NoAnswer", world::Misbehaviour::NoAnswer},
                                           HostileShopCase{"Trickle", world::Misbehaviour::Trickle},
                                           HostileShopCase{"TrickleBody", world::Misbehaviour::TrickleBody},
                                           HostileShopCase{"TruncatedBody", world::Misbehaviour::TruncatedBody},
                                           HostileShopCase{"HugeHeaders", world::Misbehaviour::HugeHeaders},
                                           HostileShopCase{"RedirectLoop", world::Misbehaviour::RedirectLoop},
                                           HostileShopCase{"HugeBody", world::Misbehaviour::HugeBody},
                                           HostileShopCase{"GzipBomb", world::Misbehaviour::GzipBomb},
                                           HostileShopCase{"BrokenZip", world::Misbehaviour::BrokenZip},
                                           HostileShopCase{"BadBytes", world::Misbehaviour::BadBytes},
                                           HostileShopCase{"BacktrackBait", world::Misbehaviour::BacktrackBait},
                                           HostileShopCase{"Html404", world::Misbehaviour::Html404}),
                         [](const ::testing::TestParamInfo<HostileShopCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pelgrane::collect
