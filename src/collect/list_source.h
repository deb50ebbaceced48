#pragma once
// The shop or category being listed, and the addresses of its search result pages.
#include <string>

#include "collect/collect_mode.h"

namespace pelgrane::collect {

struct ListSource {
  std::string shopHost;  // the host part of the entered address
  int listKind = 0;      // 0 nothing, 1 scid, 2 catId / "category-" path, 3 complete search address
  std::string listKey;   // scid value, category id or base search address
  int totalPages = 0;    // number of the last result page to read
  int pagesDone = 0;     // result pages already read; the next is pagesDone + 1
};

// The result page read by the analysis.
std::string FirstPageAddress(const ListSource& source, CollectMode mode);
// Result page `page` (1-based) as read by the listing.
std::string ResultPageAddress(const ListSource& source, CollectMode mode, int page);

}  // namespace pelgrane::collect
