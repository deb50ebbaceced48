#pragma once
// Helpers for the app-core tests.
#include "app/whole_file.h"
#include "support/temp_folder.h"

namespace pelgrane::app::testing {

using pelgrane::testing::G;
using pelgrane::testing::ReadFile;
using pelgrane::testing::TempFolder;

}  // namespace pelgrane::app::testing
