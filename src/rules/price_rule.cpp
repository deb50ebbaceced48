/*
 * Turns price text into whole cents, applies a rule's factor, addition, rounding and minimum in
 * integers, and writes the result back with two decimals. AdjustPriceText drives it: ParseDecimal
 * reads an amount, AdjustCents computes on it and CentsText formats it. The new price stays a
 * numerator over the rule's scale until the one rounding step, so no floating-point error enters.
 */
#include "rules/price_rule.h"

#include <algorithm>

namespace pelgrane::rules {
namespace {

// Ten million yuan: beyond any page price, and with the rules' own limits every product
// stays below 2^63.
constexpr std::int64_t kLargestCents = 1'000'000'000;

// Rounds toward minus infinity, where "/" truncates toward zero: -7 over 2 gives -4, not -3. The
// denominator must be positive.
std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return quotient;
}

std::int64_t CeilDivide(std::int64_t numerator, std::int64_t denominator) {
  return -FloorDivide(-numerator, denominator);
}

// The least price ending in `ending` cents (90 or 99) that is not below numerator/scale cents.
std::int64_t EndingAtLeast(std::int64_t numerator, std::int64_t scale, std::int64_t ending) {
  // With scale 1 and ending 90, 1250 gives ceil(1160 / 100) = 12 and so 1290, while 1295 gives 13
  // and so 1390. The bound at 0 keeps a negative numerator from giving a negative price.
  const std::int64_t yuan = std::max<std::int64_t>(0, CeilDivide(numerator - ending * scale, 100 * scale));
  return yuan * 100 + ending;
}

}  // namespace

std::optional<std::int64_t> ParseDecimal(std::string_view text, int maxDecimals, bool allowNegative) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    if (negative && !allowNegative) return std::nullopt;
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  // Twelve whole digits and six decimals make 18 digits, which still fit in 64 bits.
  if (fraction.size() > static_cast<std::size_t>(maxDecimals) || whole.size() > 12) return std::nullopt;
  std::int64_t value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  for (int i = 0; i < maxDecimals; ++i) {
    const std::size_t place = static_cast<std::size_t>(i);
    const char c = place < fraction.size() ? fraction[place] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::string CentsText(std::int64_t cents) {
  const std::string fraction = std::to_string(cents % 100);
  return std::to_string(cents / 100) + "." + (fraction.size() == 1 ? "0" : "") + fraction;
}

std::int64_t AdjustCents(std::int64_t cents, const PriceRule& rule) {
  // The exact new price is numerator / scale cents.
  const std::int64_t scale = rule.multiplyScale;
  const std::int64_t numerator = cents * rule.multiplyUnits + rule.addCents * scale;
  std::int64_t adjusted = 0;
  switch (rule.rounding) {
    case PriceRounding::Cent:
      // Half a cent rounds up: 333 cents times 1.5 is 499.5, and floor((2 * 499.5 + 1) / 2) is
      // 500.
      adjusted = FloorDivide(2 * numerator + scale, 2 * scale);
      break;
    case PriceRounding::YuanUp:
      adjusted = CeilDivide(numerator, 100 * scale) * 100;
      break;
    case PriceRounding::EndingNine:
      adjusted = EndingAtLeast(numerator, scale, 90);
      break;
    case PriceRounding::EndingNines:
      adjusted = EndingAtLeast(numerator, scale, 99);
      break;
  }
  // The minimum comes after rounding and is not rounded itself: 9.90 against a minimum of 10.00
  // gives 10.00, not 10.90.
  if (rule.minimumCents) adjusted = std::max(adjusted, *rule.minimumCents);
  // The marketplace takes no price of nothing; one cent is the least there is.
  return std::max<std::int64_t>(adjusted, 1);
}

std::string AdjustPriceText(std::string_view price, const PriceRule& rule) {
  // An inactive rule must not even reformat: "99" stays "99" here but would become "99.00" below.
  if (!rule.active) return std::string(price);
  const std::size_t dash = price.find('-');
  // A dash at the very start is a sign, not a range; it falls through to ParseDecimal, which
  // refuses it.
  if (dash != std::string_view::npos && dash > 0) {
    return AdjustPriceText(price.substr(0, dash), rule) + "-" + AdjustPriceText(price.substr(dash + 1), rule);
  }
  const std::optional<std::int64_t> cents = ParseDecimal(price, 2);
  if (!cents || *cents > kLargestCents) return std::string(price);
  return CentsText(AdjustCents(*cents, rule));
}

}  // namespace pelgrane::rules
