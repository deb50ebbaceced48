#include "engine/pending_stages.h"

// Not built yet: each stage deliberately leaves the record and the worker texts untouched.
namespace pelgrane::engine::pending {

void FetchDescription(ItemContext&) {}
void FetchPictures(ItemContext&) {}

}  // namespace pelgrane::engine::pending
