#pragma once
// Process-wide network set-up: libcurl and the network thread, and the certificates trusted
// for HTTPS. Certificate verification is always on; an extra CA file (deployment settings,
// `caFile`) is trusted in addition to the system's store, never instead of it.
#include <memory>
#include <string>

namespace pelgrane::net {

// Starts libcurl and the network thread. Front ends call it early in main, before they start
// other threads; the engines call it on first use as well.
void InitializeNetwork();

// Trusts the PEM certificates in `path` besides the system store; an empty path goes back to
// the system store alone. False (and the system store alone) when the file cannot be read or
// holds no certificate.
bool SetExtraCaFile(const std::string& path);

// The bundle a transfer should trust: null = libcurl's system default.
std::shared_ptr<const std::string> TrustedCaBundle();

}  // namespace pelgrane::net
