#include "engine/item_pipeline.h"

#include "engine/basic_info.h"
#include "engine/item_retrieval.h"
#include "media/description.h"
#include "media/picture_stage.h"
#include "engine/stages/attribute_conversion.h"
#include "engine/stages/attribute_list.h"
#include "engine/stages/category_props.h"
#include "engine/stages/food_safety.h"
#include "engine/stages/sale_options.h"
#include "engine/stages/sale_values.h"
#include "engine/stages/sku_list.h"
#include "engine/stages/tmall_custom_values.h"

namespace pelgrane::engine {

namespace {

void RetrieveStage(ItemContext& context) {
  ClearAnswerStatus();
  context.itemPage = RetrieveItem(context);
  context.failure = RetrievalFailure(context.itemPage.empty(), LastAnswerStatus());
}

// Several stages also have a pure form over texts; these pick the form over the context.
using StageFunction = void (*)(ItemContext&);

void AttributeStage(ItemContext& context) {
  stages::ReadAttributeList(context);
  stages::ExtractFoodSafety(context);
}

}  // namespace

ItemPipeline ItemPipeline::Standard() {
  ItemPipeline pipeline;
  pipeline.stages = {
      {1, "RetrieveItem", true, RetrieveStage},
      {2, "ExtractBasicInfo", true, ExtractBasicInfo},
      {3, "BuildSkuList", true, stages::BuildSkuList},
      {4, "ReadAttributeList, ExtractFoodSafety", true, AttributeStage},
      {5, "LoadCategoryProps", true, stages::LoadCategoryProps},
      {6, "CollectSaleValues", true, static_cast<StageFunction>(stages::CollectSaleValues)},
      {7, "ConvertAttributes", true, static_cast<StageFunction>(stages::ConvertAttributes)},
      {8, "ApplySaleOptions", true, stages::ApplySaleOptions},
      {9, "FetchDescription", true, media::FetchDescription},
      {10, "LocaliseDescriptionPictures, FetchMainPictures, FetchSalePropertyPictures", true,
       media::AcquirePictures},
      {11, "ConvertTmallCustomValues", true, static_cast<StageFunction>(stages::ConvertTmallCustomValues)},
  };
  return pipeline;
}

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
