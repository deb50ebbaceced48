/*
 * Runs an item's picture steps; main pictures must precede sale-property pictures, because they
 * clear the column both fill.
 */
#include "media/picture_stage.h"

#include "media/description_pictures.h"
#include "media/tbi_pictures.h"

namespace pelgrane::media {

void AcquirePictures(item::ItemContext& context) {
  LocaliseDescriptionPictures(context);
  FetchMainPictures(context);
  FetchSalePropertyPictures(context);
}

}  // namespace pelgrane::media
