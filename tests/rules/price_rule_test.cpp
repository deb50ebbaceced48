// Prices in cents: every rounding mode on its edges, and the order of prices kept, so an item
// price stays within its SKUs' range whatever the rule.
#include <gtest/gtest.h>

#include "rules/price_rule.h"

namespace pelgrane::rules {
namespace {

PriceRule Rule(std::int64_t multiplyMillionths, std::int64_t addCents, PriceRounding rounding,
               std::optional<std::int64_t> minimumCents = std::nullopt) {
  PriceRule rule;
  rule.multiplyUnits = multiplyMillionths;
  rule.multiplyScale = 1'000'000;
  rule.addCents = addCents;
  rule.rounding = rounding;
  rule.minimumCents = minimumCents;
  rule.active = true;
  return rule;
}

TEST(PriceRuleTest, RoundingModes) {
  struct Case {
    const char* price;
    std::int64_t multiply;  // millionths
    std::int64_t add;       // cents
    PriceRounding rounding;
    std::optional<std::int64_t> minimum;
    const char* expected;
  };
  using R = PriceRounding;
  const Case cases[] = {
      {"99.00", 1'300'000, 500, R::Cent, {}, "133.70"},
      {"0.10", 1'300'000, 0, R::Cent, {}, "0.13"},
      {"19.99", 1'100'000, 0, R::Cent, {}, "21.99"},  // 21.989 → 21.99
      {"10.05", 1'500'000, 0, R::Cent, {}, "15.08"},  // 15.075: half a cent goes up
      {"10.01", 1'000'000, 0, R::YuanUp, {}, "11.00"},
      {"10.00", 1'000'000, 0, R::YuanUp, {}, "10.00"},  // already whole: stays
      {"10.00", 1'000'000, 0, R::EndingNine, {}, "10.90"},
      {"10.90", 1'000'000, 0, R::EndingNine, {}, "10.90"},
      {"10.91", 1'000'000, 0, R::EndingNine, {}, "11.90"},
      {"10.99", 1'000'000, 0, R::EndingNines, {}, "10.99"},
      {"11.00", 1'000'000, 0, R::EndingNines, {}, "11.99"},
      {"0.01", 1'000'000, 0, R::EndingNine, {}, "0.90"},
      {"5", 1'000'000, -1000, R::Cent, {}, "0.01"},        // never nothing
      {"5.00", 1'000'000, 0, R::Cent, 800, "8.00"},        // the minimum
      {"5.00", 1'000'000, 0, R::EndingNine, 100, "5.90"},  // the minimum below: no effect
      {"10.00-20.00", 2'000'000, 0, R::Cent, {}, "20.00-40.00"},
      {"面议", 2'000'000, 0, R::Cent, {}, "面议"},  // no price: as it was
      {"", 2'000'000, 0, R::Cent, {}, ""},
      {"1.234", 2'000'000, 0, R::Cent, {}, "1.234"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdjustPriceText(c.price, Rule(c.multiply, c.add, c.rounding, c.minimum)), c.expected)
        << c.price << " ×" << c.multiply << " +" << c.add;
  }
}

TEST(PriceRuleTest, OrderOfPricesIsKept) {
  // Every mode, with markups that make the exact value fall between cents.
  for (PriceRounding rounding :
       {PriceRounding::Cent, PriceRounding::YuanUp, PriceRounding::EndingNine, PriceRounding::EndingNines}) {
    for (const PriceRule& rule : {Rule(1'333'333, 7, rounding), Rule(777'777, -250, rounding, 300)}) {
      std::int64_t previous = AdjustCents(0, rule);
      for (std::int64_t cents = 1; cents < 5000; ++cents) {
        const std::int64_t adjusted = AdjustCents(cents, rule);
        ASSERT_LE(previous, adjusted) << cents << " cents, mode " << static_cast<int>(rounding);
        previous = adjusted;
      }
    }
  }
}

TEST(PriceRuleTest, Decimals) {
  EXPECT_EQ(ParseDecimal("1.3", 6), 1'300'000);
  EXPECT_EQ(ParseDecimal(".5", 2), 50);
  EXPECT_EQ(ParseDecimal("-5", 2, true), -500);
  for (const char* bad : {"-5", "1.", "1.234", "1e3", "1,5", "", " 1", "0x10"}) {
    EXPECT_FALSE(ParseDecimal(bad, 2).has_value()) << bad;
  }
  EXPECT_EQ(CentsText(5), "0.05");
  EXPECT_EQ(CentsText(13370), "133.70");
}

}  // namespace
}  // namespace pelgrane::rules
