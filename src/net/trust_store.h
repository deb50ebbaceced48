#pragma once
// The certificates trusted for HTTPS (the system store plus an optional extra CA file), parsed
// once into one OpenSSL store that every TLS connection shares by reference. Parsing a bundle per
// handshake on the one network thread would hold up every other transfer behind it.
#include <memory>
#include <string>

struct x509_store_st;

namespace pelgrane::net {

class TrustStore {
 public:
  // The system store (libcurl's default CA folder, or its CA file where there is no folder, and
  // the operating system's own root store where it keeps one) plus the certificates in `extraPem`.
  // Null when `extraPem` is not empty but holds no certificate OpenSSL can read.
  static std::shared_ptr<const TrustStore> Build(std::string extraPem);
  ~TrustStore();
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;

  // Makes `sslContext` (an SSL_CTX*) verify against this store; the context holds its own
  // reference, so the store outlives every connection that uses it.
  bool InstallInto(void* sslContext) const;

  // The extra certificates as given (empty: the system store alone). Two stores with the same
  // text trust the same certificates, which is what lets connections be matched on it.
  const std::string& extraPem() const { return extraPem_; }

 private:
  TrustStore(x509_store_st* store, std::string extraPem);
  x509_store_st* store_;
  std::string extraPem_;
};

}  // namespace pelgrane::net
