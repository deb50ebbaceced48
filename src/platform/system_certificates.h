#pragma once
// Root certificates the operating system keeps for TLS, beyond what libcurl finds by itself.
#include <string>
#include <vector>

namespace pelgrane::platform {

// Each certificate as DER bytes. Windows: the ROOT system store (what CURLSSLOPT_NATIVE_CA
// would load, which a custom OpenSSL store would otherwise replace). POSIX: none; the
// distribution's CA file or folder is read where libcurl says it is.
std::vector<std::string> SystemRootCertificates();

}  // namespace pelgrane::platform
