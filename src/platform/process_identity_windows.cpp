/*
 * Gives a constant answer without asking the system anything.
 */
#include "platform/process_identity.h"

namespace pelgrane::platform {

bool RunsAsRoot() { return false; }

}  // namespace pelgrane::platform
