#pragma once
// Stage 7: each remaining attribute becomes a pid:vid entry of the category (looked up by value
// and name, by property name, under its parent property), an alias of a sale value shown on the
// page, a rider on the brand entry (型号, 系列), or a user-input property (573570674, with the
// category's pid or a made-up one in 99900000-99999999). The attribute text is escaped for use
// inside patterns first, as the category data write those characters escaped.
#include <functional>
#include <string>
#include <string_view>

#include "item/item_context.h"
#include "item/worker_regexes.h"

namespace pelgrane::stages {

inline constexpr std::string_view kBrandPid = "20000";
inline constexpr std::string_view kUserInputVid = "573570674";
inline constexpr int kUserInputPidFirst = 99900000;
inline constexpr int kUserInputPidLast = 99999999;

std::string EscapeAttributes(std::string_view attributeList);
std::string UnescapeAttribute(std::string_view value);

struct AttributeInput {
  std::string_view attributeList;
  std::string_view categoryProps;
  std::string_view itemPage;
  bool isTmall = false;
  std::string_view saleValues;
  bool trimLongSaleNames = false;
  std::string_view propAlias;  // the entries so far; this stage appends to them
};

struct AttributeResult {
  std::string cateProps;
  std::string inputPids;
  std::string inputValues;
  std::string propAlias;
  std::string brandValue;
  std::string attributeList;  // id entries only
};

// `randomPid` makes the ids of user-input properties unknown to the category.
AttributeResult ConvertAttributes(const AttributeInput& input, item::WorkerRegexes& regexes,
                                  const std::function<int()>& randomPid);

// A uniformly drawn id in 99900000-99999999 (per-thread generator).
int RandomUserInputPid();

void ConvertAttributes(item::ItemContext& context);

}  // namespace pelgrane::stages
