/*
 * Tests the effective user id, so a setuid-root program counts as root too.
 */
#include "platform/process_identity.h"

#include <unistd.h>

namespace pelgrane::platform {

bool RunsAsRoot() { return ::geteuid() == 0; }

}  // namespace pelgrane::platform
