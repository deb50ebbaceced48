/*
 * Trims a copy of the id and tests the bytes that are left.
 */
#include "collect/item_id.h"

#include <algorithm>
#include <string>

#include "text/gbk_search.h"

namespace pelgrane::collect {

bool IsItemId(std::string_view id) {
  const std::string digits = text::TrimBlanks(id);
  // The empty test is needed because all_of is true for an empty range.
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace pelgrane::collect
