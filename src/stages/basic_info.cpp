/*
 * Fills an item's basic fields by cutting text between fixed markers, with no HTML or JSON parser.
 * ExtractBasicInfo first decides whether the page is a Tmall page, since that selects the source:
 * Tmall price, stock and location come from the page itself, while otherwise stock and location
 * come from a second document whose address is read from the page. Page text and markers are both
 * GBK, so non-ASCII markers are converted before use. The small extractors keep no state and can
 * be called in any order; ExtractBasicInfo leaves the fetched texts in the context for later
 * stages.
 */
#include "stages/basic_info.h"

#include <array>
#include <utility>

#include "text/charset.h"
#include "text/gbk_search.h"
#include "text/header_line.h"
#include "text/markers.h"

namespace pelgrane::stages {

namespace {

// Markers that hold a double quote are written with a plain '"' here rather than the "#引号"
// placeholder; TextBetween treats both alike.

// GBK forms of the non-ASCII markers, made once.
struct Markers {
  std::string tmallBrand = text::Utf8ToGbk("天猫Tmall");
  std::string taobaoTitleEnd = text::Utf8ToGbk("-淘宝网</title>");
  std::string heilongjiang = text::Utf8ToGbk("黑龙江");
  std::string neimenggu = text::Utf8ToGbk("内蒙古");
  std::array<std::pair<std::string, std::string>, 8> entities{{
      {"&apos;", "'"},
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&middot;", text::Utf8ToGbk("·")},
      {"&rsquo;", text::Utf8ToGbk("’")},
      {"&mdash;", text::Utf8ToGbk("—")},
      {"&lsquo;", text::Utf8ToGbk("‘")},
      {"&quot;", "\"\""},
  }};
};

// Built at the first call and shared from then on; C++ makes this initialisation happen once even
// when several threads arrive together.
const Markers& M() {
  static const Markers markers;
  return markers;
}

constexpr std::size_t kTitleSearchStart = 4999;  // byte 5000, 1-based
constexpr std::size_t kCityMaxBytes = 100;

// The longest prefix of whole characters that fits in maxBytes.
std::string_view GbkPrefix(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    // Measures the next character before taking it. With maxBytes 4 and one ASCII letter followed
    // by two-byte characters, the ends are 1, 3 and 5, so the prefix stops at 3 bytes.
    const std::size_t next = end + text::GbkCharLength(text, end);
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace

bool IsTmallPage(std::string_view itemPage) { return text::FindText(itemPage, M().tmallBrand) != text::npos; }

std::string ReplaceTitleEntities(std::string_view title) {
  std::string out(title);
  for (const auto& [entity, replacement] : M().entities) {
    out = text::ReplaceText(out, entity, replacement);
  }
  return out;
}

std::string ExtractTitle(std::string_view itemPage) {
  std::string title = text::TextBetween(itemPage, "<title>", M().taobaoTitleEnd);
  if (title.empty()) {
    const std::string marker = "title\":\"";
    // The fallback skips the early part of the page, where the same marker could belong to
    // something else. If the marker or its closing quote is missing, the title stays empty.
    const std::size_t found = text::FindText(itemPage, marker, kTitleSearchStart, true);
    if (found != text::npos) {
      const std::size_t from = found + marker.size();
      const std::size_t stop = text::FindText(itemPage, "\"", from);
      if (stop != text::npos) title = std::string(itemPage.substr(from, stop - from));
    }
  }
  return ReplaceTitleEntities(title);
}

std::string ExtractCid(std::string_view itemPage) {
  // %5f is the URL-encoded underscore, so this reads the id after "item_" in an encoded link; the
  // attribute is tried only when that gives nothing.
  std::string cid = text::TextBetween(itemPage, "item%5f", "&");
  if (cid.empty()) cid = text::TextBetween(itemPage, "data-catid=\"", "\"");
  return cid;
}

// Clears what an earlier item may have left in the record. Title, cid, price, stock and location
// are not touched, because ExtractBasicInfo assigns them itself.
void ResetItemDefaults(package::ItemRecord& record, std::string& saleValues) {
  record.features.clear();
  record.item_size.clear();
  record.item_weight.clear();
  record.list_time.clear();
  record.modified.clear();
  record.post_fee.clear();
  record.ems_fee.clear();
  record.express_fee.clear();
  record.outer_id.clear();
  record.skuProps.clear();
  saleValues.clear();
  record.valid_thru = "7";
  record.freight_payer = "0";
  record.upload_fail_msg = "200";
}

LocationParts SplitLocation(std::string_view location) {
  // A Chinese character takes two bytes in GBK, hence 6 bytes for three characters and 4 for two.
  // 浙江杭州 splits into 浙江 and 杭州, 黑龙江哈尔滨 into 黑龙江 and 哈尔滨, and 北京 alone fills both fields.
  const bool threeCharacterProvince =
      text::FindText(location, M().heilongjiang) != text::npos || text::FindText(location, M().neimenggu) != text::npos;
  LocationParts parts;
  const std::string_view province = GbkPrefix(location, threeCharacterProvince ? 6 : 4);
  parts.state = std::string(province);
  parts.city = std::string(GbkPrefix(location.substr(province.size()), kCityMaxBytes));
  if (parts.city.empty()) parts.city = parts.state;
  return parts;
}

std::string TmallLocation(std::string_view itemPage) { return text::TextBetween(itemPage, "region\" value=\"", "\""); }

std::string TmallPrice(std::string_view itemPage) { return text::TextBetween(itemPage, "reservePrice\":\"", "\""); }

std::string TmallQuantity(std::string_view itemPage) { return text::TextBetween(itemPage, "quantity\":", ","); }

std::string StockDocumentAddress(std::string_view itemPage, std::string_view stockDocumentHost) {
  std::string address = text::TextBetween(itemPage, "wholeSibUrl\":\"", "\"");
  if (address.empty()) {
    const std::string schemeRelative = "//" + std::string(stockDocumentHost) + "/json/sib.htm";
    // TextBetween gives only what follows the marker, so the marker is put back in front. If the
    // page has no such address either, the result is the plain path on the given host without a
    // query.
    address = schemeRelative + text::TextBetween(itemPage, schemeRelative, "'");
  }
  return "https:" + address;
}

std::string StockDocumentHeaders(std::string_view itemId, std::string_view taobaoItemHost,
                                 std::string_view stockDocumentHost) {
  // The fixed lines bring their own CR LF; nothing is added here for those made by HeaderLine, so
  // that function has to end them.
  std::string headers = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
  headers +=
      text::HeaderLine("Referer", "https://" + std::string(taobaoItemHost) + "/item.htm?id=" + std::string(itemId));
  headers += "User-Agent: Mozilla/4.0\r\n";
  headers += text::HeaderLine("Host", stockDocumentHost);
  headers += "Pragma: no-cache\r\n";
  return headers;
}

std::string SibLocation(std::string_view sibText) {
  // The document comes in two notations, JSON with double quotes and script text with single
  // quotes; the second is tried only when the first gives nothing.
  std::string location = text::TextBetween(sibText, "sendCity\":\"", "\"");
  if (location.empty()) location = text::TextBetween(sibText, "location:'", "'");
  return location;
}

// The run of spaces is part of the marker and has to stay as it is in the document; shortening it
// would lose the quantity.
std::string SibQuantity(std::string_view sibText) { return text::TextBetween(sibText, "stock\":        \"", "\""); }

std::string TaobaoPrice(std::string_view itemPage) {
  return text::TextBetween(itemPage, "current_price\" value= \"", "\"");
}

std::string MobileDetailAddress(std::string_view mobileDetailHost, std::string_view itemId) {
  return "http://" + std::string(mobileDetailHost) + "/cache/wdetail/5.0/?id=" + std::string(itemId);
}

void ExtractBasicInfo(item::ItemContext& context) {
  const item::EngineEndpoints& endpoints = context.Endpoints();
  const std::string& page = context.itemPage;
  package::ItemRecord& record = context.record;

  // Has to come first, as the branch below relies on it.
  context.isTmall = IsTmallPage(page);
  record.title = ExtractTitle(page);
  record.cid = ExtractCid(page);
  // Must run before the stages that fill these fields; saleValues, for one, is later put in front
  // of cateProps by ConvertAttributes.
  ResetItemDefaults(record, context.saleValues);

  std::string location;
  if (context.isTmall) {
    location = TmallLocation(page);
    record.price = TmallPrice(page);
    record.num = TmallQuantity(page);
  } else {
    // Only stock and location need this document; the price is still read from the page.
    context.sibText =
        context.PageGet(StockDocumentAddress(page, endpoints.stockDocumentHost),
                        StockDocumentHeaders(context.itemId, endpoints.taobaoItemHost, endpoints.stockDocumentHost));
    location = SibLocation(context.sibText);
    record.price = TaobaoPrice(page);
    record.num = SibQuantity(context.sibText);
  }
  // An empty location leaves both fields empty.
  const LocationParts parts = SplitLocation(location);
  record.location_state = parts.state;
  record.location_city = parts.city;

  // Converted to GBK at once, so that later stages can search this text with the same GBK helpers
  // as the page.
  context.wdetailText =
      text::Utf8ToGbk(context.ServiceGet(MobileDetailAddress(endpoints.mobileDetailHost, context.itemId)));
  record.num_id = context.itemId;
}

}  // namespace pelgrane::stages
