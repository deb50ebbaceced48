#include "engine/stages/category_props.h"

#include <mutex>
#include <optional>

#include "engine/request_gate.h"
#include "engine/stages/archive_name.h"
#include "engine/stages/category_cache.h"
#include "engine/stages/compressed_answers.h"
#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::engine::stages {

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
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    }
  }
  return out;
}

std::string LoadCategoryData(const ItemContext& context, std::string_view cid) {
  const EngineEndpoints& endpoints = context.Endpoints();
  const std::filesystem::path cacheFile = CategoryCacheFile(context.categoryCacheFolder, cid);
  const std::string cidValue = QueryValue(cid);

  if (std::optional<std::string> cached = ReadValidCategoryCache(cacheFile, context.Now())) return *cached;

  // The property tool; its answer is kept even when it is an error, so the next item of this
  // category does not ask again within the cache's rules (a short error answer is re-fetched).
  std::string data =
      context.ServiceGet(Address(endpoints.openToolsHost, "/apitools/ajax_props.do?act=props&cid=" + cidValue));
  WriteCategoryCache(cacheFile, data);
  if (!IsPropertyToolError(data)) return data;

  // The maker's category archive.
  const std::string fileName = std::string(cid) + ".txt";
  const std::string archive = context.ServiceGet(Address(
      endpoints.makerServiceHost,
      "/pkvw_api/down.php?un=" +
          EncipherArchiveName(fileName + ".zip", endpoints.makerArchiveSecret, ArchiveKeyDate(context.Now()))));
  if (std::optional<std::string> member = ZipMemberByPlainName(archive, fileName)) {
    WriteCategoryCache(cacheFile, *member);
    return *member;
  }

  // The lookup service, then the report of the category that was missing.
  const std::optional<std::string> looked =
      InflateGzip(context.ServiceGet(Address(endpoints.categoryLookupHost, "/cat2.aspx?cid=" + cidValue)));
  data = looked ? text::GbkToUtf8(*looked) : std::string();
  WriteCategoryCache(cacheFile, data);
  context.ServiceGet(Address(endpoints.makerServiceHost,
                             "/pkvw_api/mem.php?id=" + QueryValue(context.itemId) + "&cid=" + cidValue));
  return data;
}

void LoadCategoryProps(ItemContext& context) {
  std::string data;
  if (context.engineLock != nullptr) {
    // Held through EngineLockHold: requests made under the lock pass only the stop check, never
    // the pause gate, or the other workers would wait for this one's resume.
    EngineLockHold hold(*context.engineLock);
    data = LoadCategoryData(context, context.record.cid);
  } else {
    data = LoadCategoryData(context, context.record.cid);
  }
  context.categoryProps = text::Utf8ToGbk(data);
}

}  // namespace pelgrane::engine::stages
