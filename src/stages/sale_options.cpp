#include "engine/stages/sale_options.h"

#include "engine/stages/stage_support.h"

namespace pelgrane::engine::stages {

void ApplySaleOptions(ItemContext& context) {
  const app::LiveOptionValues options = OptionsNow(context);
  if (options.dropSaleProperties) context.record.skuProps.clear();
  if (options.dropSaleAliases) context.record.propAlias.clear();
}

}  // namespace pelgrane::engine::stages
