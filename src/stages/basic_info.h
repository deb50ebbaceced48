#pragma once
// Stage 2: the Tmall decision and the record's basic fields (title, cid, price, stock,
// location, num_id), with the stock document and the mobile detail document fetched on the way.
// The parsing pieces are pure functions over page text (GBK) so they can be tried on fixtures.
#include <string>
#include <string_view>

#include "item/item_context.h"
#include "package/item_record.h"

namespace pelgrane::stages {

// The page names the Tmall brand ("天猫Tmall", exact letter case).
bool IsTmallPage(std::string_view itemPage);

// The title element ending in "-淘宝网</title>", else the first title":" value at or after
// byte 5000 (letter case ignored), then with the entity table applied.
std::string ExtractTitle(std::string_view itemPage);

// The entity table of titles, in its order; "&quot;" becomes two double quotes (its escaped
// CSV form) and the ampersand entity is left alone.
std::string ReplaceTitleEntities(std::string_view title);

// "item%5f" … "&", else data-catid="…".
std::string ExtractCid(std::string_view itemPage);

// The per-item defaults set before anything is extracted.
void ResetItemDefaults(package::ItemRecord& record, std::string& saleValues);

struct LocationParts {
  std::string state;  // province
  std::string city;   // the rest (at most 100 bytes), or the province when nothing remains
};

// Three-character provinces (黑龙江, 内蒙古) take 6 bytes, the others 4; never splits a character.
LocationParts SplitLocation(std::string_view location);

// Tmall fields taken from the main document.
std::string TmallLocation(std::string_view itemPage);
std::string TmallPrice(std::string_view itemPage);  // reservePrice, not a promotional price
std::string TmallQuantity(std::string_view itemPage);

// Taobao: the stock document's address ("https:" + the scheme-relative address found).
std::string StockDocumentAddress(std::string_view itemPage, std::string_view stockDocumentHost);
// The header lines sent with the stock document request, each ended by CR LF.
std::string StockDocumentHeaders(std::string_view itemId, std::string_view taobaoItemHost,
                                 std::string_view stockDocumentHost);
std::string SibLocation(std::string_view sibText);
std::string SibQuantity(std::string_view sibText);
std::string TaobaoPrice(std::string_view itemPage);

std::string MobileDetailAddress(std::string_view mobileDetailHost, std::string_view itemId);

// The whole stage: fills title, cid, price, num, location_state, location_city and num_id after
// the per-item reset, and leaves isTmall, sibText and wdetailText for the stages after it.
void ExtractBasicInfo(item::ItemContext& context);

}  // namespace pelgrane::stages
