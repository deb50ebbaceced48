#pragma once
// The TLS identity of one world run: a throw-away CA and a server certificate it signs for
// 127.0.0.1 and localhost, made in-process and written as PEM files into a new temporary folder.
#include <openssl/ssl.h>

#include <string>

namespace pelgrane::world {

struct RunCertificates {
  std::string folder;    // the temporary folder holding the three files
  std::string caFile;    // ca.pem: what clients trust
  std::string certFile;  // server.pem
  std::string keyFile;   // server.key (owner-only)
};

// Throws std::runtime_error when OpenSSL or the file system fails.
RunCertificates CreateRunCertificates();
void RemoveRunCertificates(const RunCertificates& certificates);

// A TLS 1.2+ server context presenting the run's server certificate; throws std::runtime_error.
SSL_CTX* NewServerContext(const RunCertificates& certificates);

}  // namespace pelgrane::world
