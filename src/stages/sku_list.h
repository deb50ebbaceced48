#pragma once
// Stage 3: the SKU list ("price:quantity::path;" entries, the last SKU of the page first).
// Tmall pages carry price and stock in their SKU map; Taobao pages carry the price, and each
// SKU's stock is looked up in the stock document by its value path.
#include <string>
#include <string_view>

#include "item/item_context.h"
#include "engine/worker_regexes.h"

namespace pelgrane::engine::stages {

std::string TmallSkuList(std::string_view itemPage, WorkerRegexes& regexes);
std::string TaobaoSkuList(std::string_view itemPage, std::string_view sibText, WorkerRegexes& regexes);

// The stock-document pattern of one SKU: its value path, then the document's fixed layout
// (CR LF, 44 blanks, CR LF, 16 blanks).
std::string SibStockPattern(std::string_view valuePath);

// Fills record.skuProps.
void BuildSkuList(ItemContext& context);

}  // namespace pelgrane::engine::stages
