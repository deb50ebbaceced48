#pragma once
// Stage 8: the options that drop the SKU list (`xsby`) and the aliases (`bmby`), read now.
#include "item/item_context.h"

namespace pelgrane::engine::stages {

void ApplySaleOptions(ItemContext& context);

}  // namespace pelgrane::engine::stages
