/*
 * Returns an empty list, so callers get no extra certificates here.
 */
#include "platform/system_certificates.h"

namespace pelgrane::platform {

std::vector<std::string> SystemRootCertificates() { return {}; }

}  // namespace pelgrane::platform
