#pragma once
// First half of stage 4: the item's attributes as "name:value;" entries, read from the props
// list of the mobile detail document. A value listing several items becomes several entries of
// the same name; a doubled comma stands for a literal comma.
#include <string>
#include <string_view>

#include "item/item_context.h"
#include "item/worker_regexes.h"

namespace pelgrane::stages {

std::string ReadAttributeList(std::string_view wdetailText, item::WorkerRegexes& regexes);

// Fills context.attributeList (and starts the item with no brand value).
void ReadAttributeList(item::ItemContext& context);

}  // namespace pelgrane::stages
