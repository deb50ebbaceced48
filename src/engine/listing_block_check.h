#pragma once
// Collection meets the same login page, verification page and "not now" statuses as the item
// requests; this judges its answers with the run's own markers.
#include "collect/collect_environment.h"
#include "engine/block_detection.h"

namespace pelgrane::engine {

// Judges what FetchCollectPage just fetched on the calling thread.
collect::ListingBlockCheck ListingBlockCheck(BlockMarkers markers);

}  // namespace pelgrane::engine
