#pragma once
// Binding the process to one processor lives in the platform layer (platform/processor_affinity.h).
#include "platform/processor_affinity.h"

namespace pelgrane::app {

using platform::BindProcessToFirstProcessor;
using platform::FirstAllowedProcessor;

}  // namespace pelgrane::app
