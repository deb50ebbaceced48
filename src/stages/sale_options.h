#pragma once
// Stage 8: the options that drop the SKU list (`xsby`) and the aliases (`bmby`), read now.
#include "item/item_context.h"

namespace pelgrane::stages {

void ApplySaleOptions(item::ItemContext& context);

}  // namespace pelgrane::stages
