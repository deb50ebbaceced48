#pragma once
// Helpers for the job-list tests.
#include "support/temp_folder.h"

namespace pelgrane::collect::joblist_testing {

using pelgrane::testing::G;
using pelgrane::testing::ReadFile;
using pelgrane::testing::TempFolder;

}  // namespace pelgrane::collect::joblist_testing
