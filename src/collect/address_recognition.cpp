/*
 * Cuts ids, titles, hosts, category keys and page counts out of GBK text by looking between fixed
 * markers. Where a value can be written in several forms, a table of marker pairs is tried in
 * order. RecogniseListAddress reduces an address to a kind and a key, and needs the shop host only
 * to build a search address. The paging helpers can be chained: from "1/25" TotalPagesText takes
 * "25", which NumberFromText turns into 25.
 */
#include "collect/address_recognition.h"

#include <climits>

#include "collect/collect_texts.h"
#include "text/gbk_search.h"
#include "text/markers.h"

namespace pelgrane::collect {

using text::TextBetween;

namespace {

bool IsBlank(std::string_view value) { return text::TrimBlanks(value).empty(); }

bool Contains(std::string_view haystack, std::string_view needle) {
  return text::FindText(haystack, needle) != text::npos;
}

std::string SearchAddressKey(std::string_view address, std::string_view shopHost) {
  const std::string trimmed = text::TrimBlanks(address);
  return "https://" + std::string(shopHost) + "/" + std::string(shopHost) + "/" + text::TextAfterLast(trimmed, "/");
}

}  // namespace

std::string ItemIdFromPage(std::string_view pageText) {
  static constexpr std::string_view kForms[][2] = {
      {"itemId:\"", "\","},
      {"itemId:'", "',"},
      {"item_id\" value=\"", "\"/>"},
      {"J_itemId\" value='", "'/>"},
  };
  std::string id;
  for (const auto& form : kForms) {
    id = TextBetween(pageText, form[0], form[1]);
    // A marker pair with only blanks between does not count, so the next form still gets its
    // chance. The id is returned untrimmed.
    if (!IsBlank(id)) return id;
  }
  return id;
}

std::string ItemTitleFromPage(std::string_view pageText) {
  std::string title = TextBetween(pageText, "<title>", "</title>");
  if (title.empty()) title = TextBetween(pageText, "<title >", "</title>");
  return title;
}

std::string ShopHostOf(std::string_view address) {
  std::string host = text::TrimBlanks(TextBetween(address, "https://", "/"));
  if (host.empty()) host = text::TrimBlanks(TextBetween(address, "http://", "/"));
  return host;
}

std::string_view WithoutFragment(std::string_view address) {
  // '#' is ASCII below 0x40, so it is never the second byte of a double-byte character.
  return address.substr(0, address.find('#'));
}

ListAddress RecogniseListAddress(std::string_view address, std::string_view shopHost) {
  // A fragment ("#bd" on category links) is never sent to the server; left in a search
  // address it would swallow the "&pageNum=" appended after it, so every page read page 1.
  address = WithoutFragment(address);
  // The tests run in this order and a later hit overrides an earlier one.
  ListAddress result;
  if (Contains(address, "scid=")) {
    result = {1, TextBetween(address, "&scid=", "&")};
  }
  if (Contains(address, "catId=")) {
    result = {2, TextBetween(address, "&catId=", "&")};
  }
  if (Contains(address, "category-")) {
    std::string key = TextBetween(address, "category-", ".");
    // Only the part before the first dash is the key: "category-123-456.htm" gives "123-456" above
    // and "123" here.
    const std::size_t dash = text::FindText(key, "-");
    if (dash != text::npos) key.erase(dash);
    result = {2, key};
  }
  // Has to stay last: an address with both "category-" and "scid=" has already matched the tests
  // above, and kind 3 must replace their result.
  if (Contains(address, "searcy_type") || Contains(address, "categoryp") ||
      (Contains(address, "category-") && Contains(address, "scid="))) {
    result = {3, SearchAddressKey(address, shopHost)};
  }
  return result;
}

std::string FoundCountText(std::string_view pageText) {
  // The markers go through Gbk because the page text is GBK; the UTF-8 literals would not match
  // its bytes.
  return text::TrimBlanks(TextBetween(pageText, Gbk("共搜索到<span>"), Gbk("</span>个符合条件的商品。")));
}

std::string PageInfoText(std::string_view pageText) {
  static constexpr std::string_view kForms[][2] = {
      {"<span class=\"page-info\">", "</span>"},
      {"<span class=page-info>", "</span>"},
      {"<b class=\"ui-page-s-len\">", "</b>"},
      {"<b class=ui-page-s-len>", "</b>"},
  };
  for (const auto& form : kForms) {
    std::string info = TextBetween(pageText, form[0], form[1]);
    if (!info.empty()) return info;
  }
  return {};
}

std::string TotalPagesText(std::string_view pageInfo) { return text::TextAfterLast(pageInfo, "/"); }

int NumberFromText(std::string_view value) {
  std::size_t at = 0;
  const std::string trimmed = text::TrimBlanks(value);
  // From here the view points into trimmed, which therefore has to live until the loop is done.
  value = trimmed;
  bool negative = false;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
  long long number = 0;
  // Stops at the first non-digit, so "12/30" reads as 12 and "abc" as 0.
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
    number = number * 10 + (value[at] - '0');
    // Tested after each digit, so number is at most INT_MAX before the next multiplication and
    // cannot overflow long long, however many digits follow. A clamped negative becomes -INT_MAX.
    if (number > INT_MAX) {
      number = INT_MAX;
      break;
    }
  }
  return static_cast<int>(negative ? -number : number);
}

}  // namespace pelgrane::collect
