#pragma once
// First half of stage 4: the item's attributes as "name:value;" entries, read from the props
// list of the mobile detail document. A value listing several items becomes several entries of
// the same name; a doubled comma stands for a literal comma.
#include <string>
#include <string_view>

#include "item/item_context.h"
#include "engine/worker_regexes.h"

namespace pelgrane::engine::stages {

std::string ReadAttributeList(std::string_view wdetailText, WorkerRegexes& regexes);

// Fills context.attributeList (and starts the item with no brand value).
void ReadAttributeList(ItemContext& context);

}  // namespace pelgrane::engine::stages
