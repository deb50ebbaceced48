#pragma once
// Stage 5: the category property data of the item's cid, under engineLock from the cache test
// to the last file write, so two workers never fetch or write one category file at once (but
// while a request turned away by a block waits for the run to go on: the lock is let go then,
// see item/engine_lock_hold.h, and a blocked answer never reaches this stage). What
// this run already got for the cid comes first, then the cache (category_cache.h), the
// property tool, the maker's category archive and the lookup service. Only a whole 2xx answer
// counts as a source's answer and reaches the cache; anything else leads to the next source.
// The report of a category the lookup service had to give is sent after the lock is left. The
// data are kept as UTF-8 in the cache and handed on as GBK.
#include <string>
#include <string_view>

#include "item/item_context.h"

namespace pelgrane::stages {

// The property tool answers that are errors rather than data.
bool IsPropertyToolError(std::string_view answer);

// A query value with every byte outside A-Z a-z 0-9 - . _ ~ percent-encoded (a decimal cid or
// item id is unchanged).
std::string QueryValue(std::string_view value);

struct CategoryData {
  std::string data;            // UTF-8
  bool reportMissing = false;  // the lookup service was asked: the maker's report is due
};

// The category data, with the cache files read and written and the run's memory consulted and
// filled as described. Called under engineLock; sends no report.
CategoryData LoadCategoryData(const item::ItemContext& context, std::string_view cid);

// Fills context.categoryProps (GBK).
void LoadCategoryProps(item::ItemContext& context);

}  // namespace pelgrane::stages
