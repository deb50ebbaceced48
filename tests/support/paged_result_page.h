#pragma once
// A shop's search result page from the paged fixture: page `page` of three, two items each
// (ids 9P01, 9P02), as the listing tests serve it.
#include <fstream>
#include <sstream>
#include <string>

#include "text/gbk_search.h"

namespace pelgrane::testing {

inline std::string PagedResultPage(int page) {
  std::ifstream in(std::string(PELGRANE_FIXTURES) + "/collect/shop/paged.html", std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  std::string text = text::ReplaceText(content.str(), "{PAGE}", std::to_string(page));
  text = text::ReplaceText(text, "{TOTAL}", "3");
  return text::ReplaceText(text, "{COUNT}", "6");
}

}  // namespace pelgrane::testing
