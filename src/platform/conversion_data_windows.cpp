/*
 * Builds the path from the executable's folder and returns it as UTF-8.
 */
#include "platform/conversion_data.h"

#include "platform/folders.h"
#include "platform/utf8_path.h"

namespace pelgrane::platform {

std::string TraditionalToSimplifiedConfig() { return Utf8FromPath(ExecutableFolder() / "opencc" / "t2s.json"); }

}  // namespace pelgrane::platform
