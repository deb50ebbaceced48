#pragma once
// Stage 10: description pictures, main pictures, sale-property pictures, in that order.
#include "item/item_context.h"

namespace pelgrane::media {

void AcquirePictures(item::ItemContext& context);

}  // namespace pelgrane::media
