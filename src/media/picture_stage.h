#pragma once
// Stage 10: description pictures, main pictures, sale-property pictures, in that order.
#include "item/item_context.h"

namespace pelgrane::media {

void AcquirePictures(engine::ItemContext& context);

}  // namespace pelgrane::media
