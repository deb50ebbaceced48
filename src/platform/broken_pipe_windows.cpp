/*
 * Does nothing, so callers need no platform check.
 */
#include "platform/broken_pipe.h"

namespace pelgrane::platform {

void IgnoreBrokenPipeSignal() {}

}  // namespace pelgrane::platform
