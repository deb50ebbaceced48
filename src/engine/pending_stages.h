#pragma once
// Item stages that are NOT BUILT YET. Each is a no-op that fills nothing, so that the pipeline
// already has its final shape; the sale-property and attribute work
// replaces them.
#include "engine/item_context.h"

namespace pelgrane::engine::pending {

void BuildSkuList(ItemContext& context);                  // stage 3
void ReadAttributesAndFoodSafety(ItemContext& context);   // stage 4
void LoadCategoryProps(ItemContext& context);             // stage 5 (under engineLock)
void CollectSaleValues(ItemContext& context);             // stage 6
void ConvertAttributes(ItemContext& context);             // stage 7
void ApplySaleOptions(ItemContext& context);              // stage 8
void ConvertTmallCustomValues(ItemContext& context);      // stage 11

}  // namespace pelgrane::engine::pending
