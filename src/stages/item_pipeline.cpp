/*
 * Keeps the item stages in one ordered table and runs a chosen range of it. The stages hand their
 * results on through the shared ItemContext, so the order matters: the SKU list and sale values
 * are read from the page of stage 1, stage 6 compares names with the category data of stage 5, and
 * stage 8 clears fields that stages 3 and 6 filled.
 */
#include "stages/item_pipeline.h"

#include "media/description.h"
#include "media/picture_stage.h"
#include "stages/attribute_conversion.h"
#include "stages/attribute_list.h"
#include "stages/basic_info.h"
#include "stages/category_props.h"
#include "stages/food_safety.h"
#include "stages/item_retrieval.h"
#include "stages/sale_options.h"
#include "stages/sale_values.h"
#include "stages/sku_list.h"
#include "stages/tmall_custom_values.h"

namespace pelgrane::stages {

namespace {

void RetrieveStage(item::ItemContext& context) {
  // Cleared first, so that the failure worked out below rests on this retrieval's answers and not
  // on an earlier item's.
  item::ClearAnswerFacts();
  context.itemPage = RetrieveItem(context);
  context.failure = item::RetrievalFailure(context.itemPage.empty(), item::LastAnswerFacts());
}

// Several stages also have a pure form over texts; these pick the form over the context.
using StageFunction = void (*)(item::ItemContext&);

// ExtractFoodSafety takes its entries out of context.attributeList, so the list has to be read
// before it.
void AttributeStage(item::ItemContext& context) {
  ReadAttributeList(context);
  ExtractFoodSafety(context);
}

}  // namespace

ItemPipeline ItemPipeline::Standard() {
  ItemPipeline pipeline;
  pipeline.stages = {
      {1, "RetrieveItem", RetrieveStage},
      {2, "ExtractBasicInfo", ExtractBasicInfo},
      {3, "BuildSkuList", BuildSkuList},
      {4, "ReadAttributeList, ExtractFoodSafety", AttributeStage},
      {5, "LoadCategoryProps", LoadCategoryProps},
      {6, "CollectSaleValues", static_cast<StageFunction>(CollectSaleValues)},
      {7, "ConvertAttributes", static_cast<StageFunction>(ConvertAttributes)},
      {8, "ApplySaleOptions", ApplySaleOptions},
      {9, "FetchDescription", media::FetchDescription},
      {10, "LocaliseDescriptionPictures, FetchMainPictures, FetchSalePropertyPictures", media::AcquirePictures},
      {11, "ConvertTmallCustomValues", static_cast<StageFunction>(ConvertTmallCustomValues)},
  };
  return pipeline;
}

bool ItemPipeline::Run(item::ItemContext& context, int first, int last, const StageCheckpoint& checkpoint) const {
  for (const ItemStage& stage : stages) {
    // Stages outside the range are passed over before the checkpoint, so they cause no wait.
    if (stage.order < first || stage.order > last) continue;
    // A stop takes effect only between stages, and what the earlier ones wrote stays in the
    // context.
    if (checkpoint && !checkpoint()) return false;
    if (stage.run) stage.run(context);
  }
  return true;
}

}  // namespace pelgrane::stages
