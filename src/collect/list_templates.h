#pragma once
// The result-page layouts of shop and category searches: seven templates, tried in order,
// each an item pattern (link with id and name) and a price pattern paired by position.
#include <string>
#include <string_view>
#include <vector>

#include "text/regex_service.h"

namespace pelgrane::collect {

// One item match of a result page, taken as matched (no trimming, no entity decoding).
// `id` may be empty (such matches add no row); `price` is empty when the page has fewer
// price matches than item matches.
struct ListedItem {
  std::string id;
  std::string name;
  std::string price;
};

struct ListedPage {
  int templateOrder = 0;  // 1..7, 0 when no template matched
  std::vector<ListedItem> items;
};

// The item area of a result page: everything from "到第" on is dropped, then everything
// before the first "排序".
std::string CutItemArea(std::string_view pageText);

// The seven templates compiled once; a listing command compiles them once and reads all
// its pages with them.
class ListTemplates {
 public:
  ListTemplates();

  // Items of the first template whose item pattern matches the (already cut) page text.
  ListedPage Extract(std::string_view itemArea) const;

 private:
  enum class IdRule { FromLinkQuery, UpToAmpersand, Whole };
  struct Template {
    text::CompiledRegex item;
    text::CompiledRegex price;
    int idGroup;
    int nameGroup;
    IdRule idRule;
  };
  std::vector<Template> templates_;
};

}  // namespace pelgrane::collect
