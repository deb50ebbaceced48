/*
 * Joins the addresses of search result pages from a ListSource that the analysis has filled; the
 * mode picks the shop form or the category form. Values go in as they are, without escaping or
 * checks.
 */
#include "collect/list_source.h"

namespace pelgrane::collect {

namespace {

// shopHost stands twice: once as the host, once as the first path segment.
std::string ShopSearchBase(const ListSource& source) {
  return "https://" + source.shopHost + "/" + source.shopHost + "/search.htm?";
}

std::string CategoryAddress(const ListSource& source, const std::string& pageNumber) {
  // Kind 3 is already a complete search address, so only the page number is added, as in
  // "&pageNum=2" for page 2.
  if (source.listKind == 3) return source.listKey + "&pageNum=" + pageNumber;
  const char* keyName = source.listKind == 1 ? "scid=" : "catId=";
  return ShopSearchBase(source) + "&search=y&" + keyName + source.listKey +
         "&viewType=grid&orderType=_hotsell&pageNum=" + pageNumber;
}

}  // namespace

std::string FirstPageAddress(const ListSource& source, CollectMode mode) {
  if (mode == CollectMode::Shop) return ShopSearchBase(source) + "search=y";
  return CategoryAddress(source, "1");
}

std::string ResultPageAddress(const ListSource& source, CollectMode mode, int page) {
  if (mode == CollectMode::Shop) return ShopSearchBase(source) + "search=y&pageNum=" + std::to_string(page);
  return CategoryAddress(source, std::to_string(page));
}

}  // namespace pelgrane::collect
