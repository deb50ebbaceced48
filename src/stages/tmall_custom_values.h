#pragma once
// Stage 11 (option `zdyzbb`): Tmall's own colour and size property ids become the standard ones,
// and custom colour and size values unknown to the category take the category's standard value
// of the same position, in the aliases, the category properties, the SKU list and the picture
// list alike.
#include <string>
#include <string_view>

#include "item/item_context.h"
#include "item/worker_regexes.h"

namespace pelgrane::stages {

struct CustomValueTexts {
  std::string propAlias;
  std::string cateProps;
  std::string skuProps;
  std::string picture;
};

// Replaces `from` by `to` wherever it stands as a whole id: no digit right before it, and, when
// it ends in a digit, none right after (so pid 1627207 never rewrites the end of pid 11627207,
// nor vid :12 the start of vid :123).
std::string ReplaceId(std::string_view text, std::string_view from, std::string_view to);

void ConvertTmallCustomValues(CustomValueTexts& texts, std::string_view categoryProps, item::WorkerRegexes& regexes);

// Runs only while `zdyzbb` is on.
void ConvertTmallCustomValues(item::ItemContext& context);

}  // namespace pelgrane::stages
