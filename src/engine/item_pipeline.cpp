/*
 * Holds the ordered table of item stages and runs a chosen span of it on one ItemContext. The
 * stages hand results on only through that context, so their order matters: RetrieveStage fills
 * itemPage before the later stages run.
 */
#include "engine/item_pipeline.h"

#include "engine/basic_info.h"
#include "engine/item_retrieval.h"
#include "engine/pending_stages.h"
#include "media/description.h"
#include "media/picture_stage.h"

namespace pelgrane::engine {

namespace {

void RetrieveStage(ItemContext& context) {
  context.itemPage = RetrieveItem(context);
}

}  // namespace

ItemPipeline ItemPipeline::Standard() {
  ItemPipeline pipeline;
  pipeline.stages = {
      {1, "RetrieveItem", true, RetrieveStage},
      {2, "ExtractBasicInfo", true, ExtractBasicInfo},
      {3, "BuildSkuList", false, pending::BuildSkuList},
      {4, "ReadAttributeList, ExtractFoodSafety", false, pending::ReadAttributesAndFoodSafety},
      {5, "LoadCategoryProps", false, pending::LoadCategoryProps},
      {6, "CollectSaleValues", false, pending::CollectSaleValues},
      {7, "ConvertAttributes", false, pending::ConvertAttributes},
      {8, "ApplySaleOptions", false, pending::ApplySaleOptions},
      {9, "FetchDescription", true, media::FetchDescription},
      {10, "LocaliseDescriptionPictures, FetchMainPictures, FetchSalePropertyPictures", true,
       media::AcquirePictures},
      {11, "ConvertTmallCustomValues", false, pending::ConvertTmallCustomValues},
  };
  return pipeline;
}

// Both bounds are inclusive, so 2 and 9 run stages 2 to 9. The checkpoint is asked before each
// stage in the span but not after the last one, so a stop during that stage still gives true. On
// false, what earlier stages wrote stays in the context.
bool ItemPipeline::Run(ItemContext& context, int first, int last,
                       const StageCheckpoint& checkpoint) const {
  for (const ItemStage& stage : stages) {
    if (stage.order < first || stage.order > last) continue;
    if (checkpoint && !checkpoint()) return false;
    if (stage.run) stage.run(context);
  }
  return true;
}

}  // namespace pelgrane::engine
