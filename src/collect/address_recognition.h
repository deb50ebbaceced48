#pragma once
// Reading addresses and pages for collection: the item id and title of an item page,
// the shop host and category key of a list or shop address, and the result count and
// page information of a shop's search page. Pure functions over GBK text.
#include <string>
#include <string_view>

namespace pelgrane::collect {

// The item id by its four page forms, tried in order; empty when none is present.
std::string ItemIdFromPage(std::string_view pageText);
// The page title (<title> or <title >); empty when absent.
std::string ItemTitleFromPage(std::string_view pageText);

// The address up to its first "#" (the fragment is never sent).
std::string_view WithoutFragment(std::string_view address);

// The host part of an entered address: between "https://" (else "http://") and the next "/",
// trimmed of blanks. Empty when there is no "/" after the scheme.
std::string ShopHostOf(std::string_view address);

// What a category address names. kind: 0 nothing, 1 shop category by scid, 2 category by
// catId or a "category-" path, 3 a complete search address. The address's "#" fragment is
// dropped first: it is never part of what the server is asked for.
struct ListAddress {
  int kind = 0;
  std::string key;
};
ListAddress RecogniseListAddress(std::string_view address, std::string_view shopHost);

// The number of matching items the search page announces, trimmed (may be empty).
std::string FoundCountText(std::string_view pageText);
// The "current/total" page information in any of its four forms; empty when absent.
std::string PageInfoText(std::string_view pageText);
// The text after the last "/" of the page information.
std::string TotalPagesText(std::string_view pageInfo);

// Numeric value of a text the way a user-entered or page number is read: blanks skipped,
// an optional sign, the leading digits; 0 when there are none. Clamped to int.
int NumberFromText(std::string_view text);

}  // namespace pelgrane::collect
