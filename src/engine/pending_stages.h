#pragma once
// Item stages that are NOT BUILT YET. Each is a no-op that fills nothing, so that the pipeline
// already has its final shape; the description and picture work replaces them.
#include "engine/item_context.h"

namespace pelgrane::engine::pending {

void FetchDescription(ItemContext& context);              // stage 9
void FetchPictures(ItemContext& context);                 // stage 10

}  // namespace pelgrane::engine::pending
