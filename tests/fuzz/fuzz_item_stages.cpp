// The item stages over fuzzed answers, with no network: an ItemContext whose fetchers hand
// back the parts of the input by service. Input parts: item page, stock document, mobile
// detail document, category data (props JSON, lookup text, or the maker's archive),
// description and pictures. Whatever they hold, the stages finish and the record renders
// into a package file whose rows read back at their width.
#include <chrono>
#include <cstdint>
#include <mutex>

#include "fuzz_support.h"
#include "item/item_context.h"
#include "package/render_row.h"
#include "stages/item_pipeline.h"

using namespace pelgrane;

namespace {

enum Part { kItemPage, kStock, kMobileDetail, kCategory, kOther, kPartCount };

Part PartFor(const std::string& address) {
  if (address.find("sib.fuzz") != std::string::npos) return kStock;
  if (address.find("wdetail.fuzz") != std::string::npos) return kMobileDetail;
  if (address.find("tools.fuzz") != std::string::npos || address.find("lookup.fuzz") != std::string::npos ||
      address.find("maker.fuzz") != std::string::npos) {
    return kCategory;
  }
  if (address.find("item.fuzz") != std::string::npos || address.find("top.fuzz") != std::string::npos ||
      address.find("relay.fuzz") != std::string::npos) {
    return kItemPage;
  }
  return kOther;
}

item::EngineEndpoints FuzzEndpoints() {
  item::EngineEndpoints endpoints;
  endpoints.taobaoItemHost = "item.fuzz";
  endpoints.tmallDetailHost = "detail.fuzz";
  endpoints.stockDocumentHost = "sib.fuzz";
  endpoints.mobileDetailHost = "wdetail.fuzz";
  endpoints.topGatewayHost = "top.fuzz";
  endpoints.itemRelayHost = "relay.fuzz";
  endpoints.itemAddressPrefix = "http://item.fuzz/item.htm?id=";
  endpoints.openToolsHost = "tools.fuzz";
  endpoints.categoryLookupHost = "lookup.fuzz";
  endpoints.makerServiceHost = "maker.fuzz";
  endpoints.makerArchiveSecret = "fuzz";
  return endpoints;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitParts(data, size, kPartCount);
  static const item::EngineEndpoints endpoints = FuzzEndpoints();
  item::ItemFetchers fetchers;
  auto answer = [&parts](const std::string& address) { return parts[PartFor(address)]; };
  fetchers.pageGet = [&answer](const std::string& address, const std::string&) { return answer(address); };
  fetchers.serviceGet = answer;
  fetchers.servicePost = [&answer](const std::string& address, const std::string&) { return answer(address); };
  fetchers.comGet = answer;

  std::mutex engineLock;
  item::ItemContext context;
  context.workerNumber = 1;
  context.jobNumber = 1;
  context.totalJobs = 1;
  context.itemId = "520000001";
  context.credential = {"12345688", "secret"};  // "88": the configured page address
  context.endpoints = &endpoints;
  context.fetchers = &fetchers;
  context.log = [](const std::string&) {};
  context.engineLock = &engineLock;
  context.now = [] { return std::chrono::system_clock::time_point(std::chrono::hours(490000)); };
  // No picture folder and no category cache folder: nothing is written to disk.

  static const stages::ItemPipeline pipeline = stages::ItemPipeline::Standard();
  pipeline.Run(context, stages::kRetrievalStage, stages::kLastStage);

  for (int version : {4, 5}) {
    fuzz::CheckPackageFile(package::RenderRow(context.record, version, endpoints.tmallDetailHost), 1, version);
  }
  return 0;
}
