#pragma once
// The settings that shape an item's row while it is made (the layout, the sale and picture
// options), as one text: a run going on from a journal must have the same, or its rows and the
// restored ones would be of two kinds in one package. Link handling and promotion tables are
// applied to every row as the package is written, so they are not part of it.
#include <string>

#include "app/live_options.h"
#include "app/settings.h"

namespace pelgrane::engine {

std::string RowSettingsText(const app::LiveOptionValues& values, const app::MirroredSettings& mirrored,
                            const std::string& tmallDetailHost);

}  // namespace pelgrane::engine
