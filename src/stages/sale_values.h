#pragma once
// Stage 6: every sale value shown on the page goes to saleValues as pid:vid; a value whose shown
// name is not the category's standard name of that pid:vid also becomes an alias (its pid occurs
// at least twice in the category data) or a custom value (at most once).
#include <string>
#include <string_view>

#include "item/item_context.h"
#include "item/worker_regexes.h"

namespace pelgrane::stages {

struct SaleValueLists {
  std::string saleValues;
  std::string propAlias;
  std::string inputCustomCpv;
};

// The category's standard value record of pid:vid named `name` (values inserted as they stand).
std::string StandardValuePattern(std::string_view name, std::string_view pid, std::string_view vid);

// "&quot;" → two apostrophes, "&lt;" → "<", "&gt;" → ">".
std::string SaleNameFromPage(std::string_view shownName);

SaleValueLists CollectSaleValues(std::string_view itemPage, bool isTmall, std::string_view categoryProps,
                                 bool trimLongSaleNames, item::WorkerRegexes& regexes);

// Sets saleValues and the record's propAlias and input_custom_cpv.
void CollectSaleValues(item::ItemContext& context);

}  // namespace pelgrane::stages
