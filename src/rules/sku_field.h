#pragma once
// The sale-property combination field (销售属性组合 / skuProps): entries
// "price:stock:outer_id:pid:vid;pid:vid;" one after another. Only the price and stock of each
// entry change; every other byte stays.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::rules {

struct SkuAmounts {
  std::string price;
  std::string stock;
};

// Each entry's price and stock.
std::vector<SkuAmounts> ReadSkuAmounts(std::string_view skuProps);

// The field with each entry's price and stock replaced by `change`'s answer.
std::string RewriteSkuAmounts(std::string_view skuProps, const std::function<SkuAmounts(const SkuAmounts&)>& change);

}  // namespace pelgrane::rules
