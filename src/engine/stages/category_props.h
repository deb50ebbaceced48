#pragma once
// Stage 5: the category property data of the item's cid, under engineLock from the cache test
// to the last file write, so two workers never fetch or write one category file at once. The
// cache (category_cache.h) is tried first, then the property tool, the maker's category archive
// and the lookup service (followed by the report of the missing category). The data are kept
// as UTF-8 in the cache and handed on as GBK.
#include <string>
#include <string_view>

#include "item/item_context.h"

namespace pelgrane::engine::stages {

// The property tool answers that are errors rather than data.
bool IsPropertyToolError(std::string_view answer);

// A query value with every byte outside A-Z a-z 0-9 - . _ ~ percent-encoded (a decimal cid or
// item id is unchanged).
std::string QueryValue(std::string_view value);

// The category data in UTF-8, with the cache files read and written as described.
std::string LoadCategoryData(const ItemContext& context, std::string_view cid);

// Fills context.categoryProps (GBK).
void LoadCategoryProps(ItemContext& context);

}  // namespace pelgrane::engine::stages
