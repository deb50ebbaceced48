#pragma once
// Stage 3: the SKU list ("price:quantity::path;" entries, the last SKU of the page first).
// Tmall pages carry price and stock in their SKU map; Taobao pages carry the price, and each
// SKU's stock is looked up in the stock document by its value path.
#include <string>
#include <string_view>

#include "item/item_context.h"
#include "item/worker_regexes.h"

namespace pelgrane::stages {

std::string TmallSkuList(std::string_view itemPage, item::WorkerRegexes& regexes);
std::string TaobaoSkuList(std::string_view itemPage, std::string_view sibText, item::WorkerRegexes& regexes);

// The stock-document pattern of one SKU: its value path, then the document's fixed layout
// (CR LF, 44 blanks, CR LF, 16 blanks).
std::string SibStockPattern(std::string_view valuePath);

// Fills record.skuProps.
void BuildSkuList(item::ItemContext& context);

}  // namespace pelgrane::stages
