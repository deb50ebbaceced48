/*
 * Empties the record's SKU list and aliases on request, so it must follow the stages that fill
 * them.
 */
#include "stages/sale_options.h"

#include "stages/stage_support.h"

namespace pelgrane::stages {

void ApplySaleOptions(item::ItemContext& context) {
  const app::LiveOptionValues options = OptionsNow(context);
  if (options.dropSaleProperties) context.record.skuProps.clear();
  if (options.dropSaleAliases) context.record.propAlias.clear();
}

}  // namespace pelgrane::stages
