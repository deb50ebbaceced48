#pragma once
// Second half of stage 4: for food items, the food-safety attributes leave the attribute list
// and become the foodparame text, with the production dates and the stock dates derived from
// the end of the production period (+1 and +8 days).
#include <string>
#include <string_view>

#include "item/item_context.h"

namespace pelgrane::stages {

struct FoodDate {
  int year = 100;
  int month = 1;
  int day = 1;
};

// Year-month-day joined by "-", "/" or "." (time of day after a blank ignored), also written
// as 年 月 日; anything else, or an impossible date, reads as 100-01-01.
FoodDate ReadFoodDate(std::string_view text);
FoodDate AddDays(const FoodDate& date, int days);
// Year without leading zeros, month and day as two digits.
std::string FormatFoodDate(const FoodDate& date);

struct FoodSafetyResult {
  std::string foodparame;     // empty for items that are not food
  std::string attributeList;  // without the food-safety entries
};

// Both GBK.
FoodSafetyResult ExtractFoodSafety(std::string_view attributeList);

void ExtractFoodSafety(item::ItemContext& context);

}  // namespace pelgrane::stages
