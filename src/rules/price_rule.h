#pragma once
// Prices in cents: the item price and every SKU price go through the same function, which
// never lowers the order of two prices, so the item price stays within its SKUs' range.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/listing_rules.h"

namespace pelgrane::rules {

// A decimal with at most `maxDecimals` places, as an integer in units of 10^-maxDecimals
// ("12.5" with 2 → 1250). Nothing for anything else (signs only when allowed).
std::optional<std::int64_t> ParseDecimal(std::string_view text, int maxDecimals, bool allowNegative = false);

// "12.50"-style text of a count of cents.
std::string CentsText(std::int64_t cents);

std::int64_t AdjustCents(std::int64_t cents, const PriceRule& rule);

// A price as the record holds it ("99", "99.00", or a range "10.00-20.00"): each amount
// adjusted and written with two decimals. Text that is no price comes back unchanged.
std::string AdjustPriceText(std::string_view price, const PriceRule& rule);

}  // namespace pelgrane::rules
