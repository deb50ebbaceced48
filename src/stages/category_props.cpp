#include "stages/category_props.h"

#include <mutex>
#include <optional>

#include "item/engine_lock_hold.h"
#include "stages/archive_name.h"
#include "stages/category_cache.h"
#include "stages/compressed_answers.h"
#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::stages {

namespace {

std::string Address(std::string_view host, std::string_view pathAndQuery) {
  return "http://" + std::string(host) + std::string(pathAndQuery);
}

}  // namespace

bool IsPropertyToolError(std::string_view answer) {
  return text::FindText(answer, "Insufficient isv permissions") != text::npos ||
         text::FindText(answer, "502 Bad Gateway") != text::npos;
}

std::string QueryValue(std::string_view value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    }
  }
  return out;
}

CategoryData LoadCategoryData(const item::ItemContext& context, std::string_view cid) {
  const item::EngineEndpoints& endpoints = context.Endpoints();
  const std::filesystem::path cacheFile = CategoryCacheFile(context.categoryCacheFolder, cid);
  const std::string cidValue = QueryValue(cid);
  const auto remember = [&](const std::string& data) {
    if (context.categoryMemory != nullptr) context.categoryMemory->insert_or_assign(std::string(cid), data);
    WriteCategoryCache(cacheFile, data);
    return CategoryData{data, false};
  };

  // A complete answer this run got stays good for it, short ones included, which the cache
  // file's size rule would otherwise send back to the sources for every item of the category.
  if (context.categoryMemory != nullptr) {
    const auto known = context.categoryMemory->find(std::string(cid));
    if (known != context.categoryMemory->end()) return {known->second, false};
  }
  if (std::optional<std::string> cached = ReadValidCategoryCache(cacheFile, context.Now())) return {*cached, false};

  // The property tool. Its error answers are no category data and are not cached.
  const std::optional<std::string> tool =
      context.ServiceGetComplete(Address(endpoints.openToolsHost, "/apitools/ajax_props.do?act=props&cid=" + cidValue));
  if (tool && !IsPropertyToolError(*tool)) return remember(*tool);

  // The maker's category archive.
  const std::string fileName = std::string(cid) + ".txt";
  const std::optional<std::string> archive = context.ServiceGetComplete(
      Address(endpoints.makerServiceHost,
              "/pkvw_api/down.php?un=" +
                  EncipherArchiveName(fileName + ".zip", endpoints.makerArchiveSecret, ArchiveKeyDate(context.Now()))));
  if (archive) {
    if (std::optional<std::string> member = ZipMemberByPlainName(*archive, fileName)) return remember(*member);
  }

  // The lookup service; the report of the missing category follows once the lock is left.
  const std::optional<std::string> packed =
      context.ServiceGetComplete(Address(endpoints.categoryLookupHost, "/cat2.aspx?cid=" + cidValue));
  const std::optional<std::string> looked = packed ? InflateGzip(*packed) : std::nullopt;
  CategoryData found = looked ? remember(text::GbkToUtf8(*looked)) : CategoryData{};
  // When every source failed, the rest of the run's items of this category go without data
  // rather than each waiting again for three requests while every other worker waits on the lock.
  if (!looked && context.categoryMemory != nullptr) context.categoryMemory->insert_or_assign(std::string(cid), "");
  found.reportMissing = true;
  return found;
}

void LoadCategoryProps(item::ItemContext& context) {
  CategoryData found;
  if (context.engineLock != nullptr) {
    // Held through EngineLockHold: requests made under the lock pass only the stop check, never
    // the pause gate, or the other workers would wait for this one's resume.
    item::EngineLockHold hold(*context.engineLock);
    found = LoadCategoryData(context, context.record.cid);
  } else {
    found = LoadCategoryData(context, context.record.cid);
  }
  // Its answer is ignored, so no other worker needs to wait for it.
  if (found.reportMissing) {
    context.ServiceGet(
        Address(context.Endpoints().makerServiceHost,
                "/pkvw_api/mem.php?id=" + QueryValue(context.itemId) + "&cid=" + QueryValue(context.record.cid)));
  }
  context.categoryProps = text::Utf8ToGbk(found.data);
}

}  // namespace pelgrane::stages
