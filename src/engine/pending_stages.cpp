#include "engine/pending_stages.h"

// Not built yet: each stage deliberately leaves the record and the worker texts untouched.
namespace pelgrane::engine::pending {

void BuildSkuList(ItemContext&) {}
void ReadAttributesAndFoodSafety(ItemContext&) {}
void LoadCategoryProps(ItemContext&) {}
void CollectSaleValues(ItemContext&) {}
void ConvertAttributes(ItemContext&) {}
void ApplySaleOptions(ItemContext&) {}
void ConvertTmallCustomValues(ItemContext&) {}

}  // namespace pelgrane::engine::pending
