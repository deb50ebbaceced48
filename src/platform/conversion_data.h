#pragma once
// Where the traditional → simplified Chinese conversion finds its OpenCC configuration.
#include <string>

namespace pelgrane::platform {

// The name or UTF-8 path to hand to opencc_open. POSIX: OpenCC's own name, found in the data
// folder the system package installs; Windows: "opencc/t2s.json" beside the executable, where
// the program's folder ships the dictionaries.
std::string TraditionalToSimplifiedConfig();

}  // namespace pelgrane::platform
