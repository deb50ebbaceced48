/*
 * Returns a fixed bare name and looks at no folder itself.
 */
#include "platform/conversion_data.h"

namespace pelgrane::platform {

std::string TraditionalToSimplifiedConfig() { return "t2s.json"; }

}  // namespace pelgrane::platform
