#pragma once
// Process-wide network set-up: libcurl and the network thread, and the certificates trusted
// for HTTPS. Certificate verification is always on; an extra CA file (deployment settings,
// `caFile`) is trusted in addition to the system's store, never instead of it.
#include <memory>
#include <string>

#include "net/trust_store.h"

namespace pelgrane::net {

// Starts libcurl and the network thread. Front ends call it early in main, before they start
// other threads; the engines call it on first use as well.
void InitializeNetwork();

// Trusts the PEM certificates in `path` besides the system store; an empty path goes back to
// the system store alone. False (and the system store alone) when the file cannot be read or
// holds no certificate.
bool SetExtraCaFile(const std::string& path);

// The store a transfer should trust (system store plus the extra CA file), built once per
// SetExtraCaFile and shared by every transfer; never null.
std::shared_ptr<const TrustStore> TrustedCaBundle();

}  // namespace pelgrane::net
