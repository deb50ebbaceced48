/*
 * Lists a shop or category in two steps that share a ListSource: AnalyseListAddress fills it from
 * the address and the first result page, then ReadListPages walks the pages and appends rows to
 * the job list. Both fetch through FetchListPage, which repeats blocked requests; fetching, block
 * detection, waiting and logging are supplied by CollectEnvironment. The analysis must succeed
 * first, because a fresh source has totalPages 0 and the reading loop would end at once. Progress
 * lives in pagesDone, which lets a listing that gave up continue later.
 */
#include "collect/list_page_reader.h"

#include <string>

#include "collect/address_recognition.h"
#include "collect/collect_texts.h"
#include "collect/item_id.h"
#include "collect/list_templates.h"
#include "text/charset.h"

namespace pelgrane::collect {

namespace {

// The hook is optional; without it the listing simply runs on.
void LetEventsRun(const CollectEnvironment& environment) {
  if (environment.letEventsRun) environment.letEventsRun();
}

// Returns false in every case, so a caller can log the reason and leave in one statement.
bool Fail(const CollectEnvironment& environment, std::string_view message) {
  environment.log->AppendLogLine(message);
  return false;
}

// One result page's answer; `blockedBy` names the host when the listing was given up on it.
struct ListAnswer {
  std::string bytes;
  std::string blockedBy;
};

// A turned-away request is sent again for as long as the front end rides the block out; its
// answer is never read as a page, which would look like an empty or a last page.
ListAnswer FetchListPage(const std::string& address, const CollectEnvironment& environment) {
  for (int attempt = 1;; ++attempt) {
    std::string bytes = environment.fetchPage(address);
    // Without a blockOf hook no answer counts as blocked, and the first one is returned as the
    // page.
    const std::optional<ListingBlock> block = environment.blockOf ? environment.blockOf(address, bytes) : std::nullopt;
    if (!block) return {std::move(bytes), {}};
    environment.log->AppendLogLine(block->logLine);
    // `attempt` starts at 1 and grows with each blocked answer, so the hook can decide when to
    // stop. Without the hook the first block ends the fetch, and the blocked bytes are dropped.
    if (!environment.waitOutBlock || !environment.waitOutBlock(block->host, attempt)) return {{}, block->host};
  }
}

std::string GivenUpMessage(const std::string& host, int page) {
  return Gbk("  宝贝列表未读完：网站 ") + host + Gbk(" 一直拦截访问，从第 ") + std::to_string(page) +
         Gbk(" 页起没有读取，列表不完整！");
}

}  // namespace

bool AnalyseListAddress(std::string_view address, CollectMode mode, ListSource& source,
                        const CollectEnvironment& environment) {
  app::OperationLog& log = *environment.log;
  log.AppendLogLine(Gbk("  正在分析地址……"));
  // The host, and in list mode the kind and key, are overwritten even when the analysis then
  // fails; only the counters wait for success.
  source.shopHost = ShopHostOf(address);

  const bool shop = mode == CollectMode::Shop;
  const std::string& badAddress =
      shop ? Gbk("  店铺地址不正确，未识别到宝贝！") : Gbk("  分类地址不正确，未识别到宝贝！");
  const std::string& noPages = shop ? Gbk("  该店铺未识别到宝贝！") : Gbk("  该分类未识别到宝贝！");

  if (shop) {
    // A shop is searched on its own host, so an address without a host or on one of the two item
    // hosts cannot be listed.
    if (source.shopHost.empty() || source.shopHost == environment.taobaoItemHost ||
        source.shopHost == environment.tmallDetailHost) {
      return Fail(environment, badAddress);
    }
  } else {
    const ListAddress recognised = RecogniseListAddress(address, source.shopHost);
    source.listKind = recognised.kind;
    source.listKey = recognised.key;
    if (source.listKey.empty()) return Fail(environment, badAddress);
  }

  const ListAnswer first = FetchListPage(FirstPageAddress(source, mode), environment);
  if (!first.blockedBy.empty()) return Fail(environment, GivenUpMessage(first.blockedBy, 1));
  const std::string page = text::DecodePageText(first.bytes);
  // An empty page is reported as a bad address, whereas a page with text but no positive page
  // count gets the "no items" message further down.
  if (page.empty()) return Fail(environment, badAddress);

  log.AppendLogLine(Gbk("  共搜索到：") + FoundCountText(page) + Gbk(" 个商品"));
  const std::string total = TotalPagesText(PageInfoText(page));
  const int totalPages = NumberFromText(total);
  if (totalPages <= 0) return Fail(environment, noPages);
  log.AppendLogLine(Gbk("  宝贝页码从第 1 页到第  ") + total + Gbk("  页下载，总页码数是 ") + total + Gbk(" 页！"));
  source.totalPages = totalPages;
  source.pagesDone = 0;
  return true;
}

bool ReadListPages(int workerNumber, CollectMode mode, ListSource& source, const CollectEnvironment& environment) {
  app::OperationLog& log = *environment.log;
  JobList& jobList = *environment.jobList;
  const ListTemplates templates;  // compiled once for the whole command
  const std::string worker = std::to_string(workerNumber);
  while (source.pagesDone < source.totalPages) {
    // Counted before the fetch: with pagesDone 3 and totalPages 5 the loop reads pages 4 and 5. If
    // page 4 stays blocked, the count goes back to 3, so the next call asks for page 4 again.
    const int page = ++source.pagesDone;
    const ListAnswer answer = FetchListPage(ResultPageAddress(source, mode, page), environment);
    if (!answer.blockedBy.empty()) {
      source.pagesDone = page - 1;  // the page was not read; a later listing may start from it
      return Fail(environment, GivenUpMessage(answer.blockedBy, page));
    }
    const std::string text = text::DecodePageText(answer.bytes);
    LetEventsRun(environment);
    log.AppendLogLine(Gbk("  线程：") + worker + Gbk("  正在读取宝贝列表 第：  ") + std::to_string(page) + " /" +
                      std::to_string(source.totalPages) + Gbk(" 页"));

    const ListedPage listed = templates.Extract(CutItemArea(text));
    for (const ListedItem& item : listed.items) {
      if (!IsItemId(item.id)) continue;  // an empty or malformed id is skipped like a missing one
      // The address is rebuilt from the id instead of taken from the page's link, so every row has
      // the same form, ending for id 123 in "/item.htm?id=123".
      jobList.AppendRow(
          {item.name, item.price, "http://" + environment.taobaoItemHost + "/item.htm?id=" + item.id, item.id});
      LetEventsRun(environment);
    }
    log.AppendLogLine(Gbk("  线程：") + worker + Gbk("  读取成功，成功提取了：  ") +
                      std::to_string(jobList.RowCount()) + Gbk("  个宝贝"));
    // A listing that gave up has returned above, so this line is logged only once the last page
    // has been read.
    if (source.pagesDone == source.totalPages) {
      log.AppendLogLine(Gbk("  宝贝列表完成 【共提取了：  ") + std::to_string(jobList.RowCount()) + Gbk("  个宝贝】"));
    }
    LetEventsRun(environment);
  }
  return true;
}

}  // namespace pelgrane::collect
