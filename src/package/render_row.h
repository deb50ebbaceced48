#pragma once
// One item's row of the package file, in the 4.x or 5.x layout.
#include <string>
#include <string_view>

#include "package/field_escape.h"  // quotePlaceholder
#include "package/item_record.h"

namespace pelgrane::package {

// Renders the record as one row ending in CR LF, with quotePlaceholder where the file has
// field-delimiting quotes. formatVersion 4 gives the 4.x layout, anything else 5.x.
// tmallDetailHost (the deployment setting, may carry a port) builds the 4.x item link.
std::string RenderRow(const ItemRecord& record, int formatVersion, std::string_view tmallDetailHost);

}  // namespace pelgrane::package
