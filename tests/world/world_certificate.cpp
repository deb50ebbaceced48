/*
 * Creates the certificates for one run and loads the server's pair into a TLS context. A
 * self-signed CA is made first and then signs the server certificate, and both certificates and
 * the server key go to disk as PEM. NewServerContext reads the server files back, so it must run
 * before RemoveRunCertificates deletes the folder. The CA key stays in memory and is gone once
 * creation returns, so no further certificate can be signed for that run.
 */
#include "world/world_certificate.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "support/unique_temp_folder.h"

namespace pelgrane::world {
namespace {

// Lets unique_ptr release OpenSSL objects, also when Fail throws halfway through building a
// certificate.
struct KeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertFree {
  void operator()(X509* p) const { X509_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Takes the oldest error from this thread's OpenSSL queue and removes it. Longer texts are cut to
// fit the buffer and stay null-terminated.
[[noreturn]] void Fail(const char* what) {
  char detail[256] = {};
  ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
  throw std::runtime_error(std::string("test world certificate: ") + what + ": " + detail);
}

KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) Fail("key generation");
  return key;
}

// The context names subject and issuer because some values are computed: "hash" derives from the
// subject's public key, "keyid:always" from the issuer's key identifier. The public key must
// therefore be set before this is called. X509_add_ext stores a copy, so the extension is freed
// here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) Fail("certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Issuer null: a self-signed certificate (the CA).
CertPtr NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey) {
  CertPtr cert(X509_new());
  if (!cert) Fail("X509_new");
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) Fail("serial number");
  // Clearing the top bit keeps the DER form at 16 bytes or fewer, with no leading zero byte needed
  // to mark it positive: 0xC5 becomes 0x45.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  // Valid from an hour ago, so a client whose clock runs slightly behind still accepts it. The
  // end, 30 days ahead, is 2592000 seconds and fits a 32-bit long.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Pelgrane test world"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // A self-signed certificate is its own signer, so its subject name must be complete before it is
  // copied as the issuer name below.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // Must be present on the CA before it issues anything, because the server's authority key
  // identifier is taken from it.
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (issuer == nullptr) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  }
  // Signing comes last because the signature covers all fields and extensions; a later change
  // would invalidate it. X509_sign returns the signature size, so zero means failure.
  if (X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0) Fail("signing");
  return cert;
}

// Writes the certificate when cert is given and otherwise the key, so callers pass one and leave
// the other null. The key is written without a passphrase, which lets the server context load it
// unattended.
void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("test world certificate: cannot write " + path);
  const bool ok = cert != nullptr ? PEM_write_X509(f, cert) == 1
                                  : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // The file is closed before either result is tested, so a failed write leaks no handle. Closing
  // flushes buffered data and can itself fail, for example on a full disk.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) throw std::runtime_error("test world certificate: cannot write " + path);
}

}  // namespace

RunCertificates CreateRunCertificates() {
  const std::string folder = pelgrane::testing::MakeUniqueTempFolder("pelgrane-world-").string();
  RunCertificates files{folder, folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
  try {
    const KeyPtr caKey = NewKey();
    const CertPtr ca = NewCertificate(caKey.get(), "Pelgrane test world CA", nullptr, nullptr);
    const KeyPtr serverKey = NewKey();
    // The name also says 127.0.0.1: httplib built with MinGW never matches an address against the
    // alternative names, only against this name.
    const CertPtr server = NewCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get());
    WritePem(files.caFile, ca.get(), nullptr);
    WritePem(files.certFile, server.get(), nullptr);
    WritePem(files.keyFile, nullptr, serverKey.get());  // the folder is owner-only
  } catch (...) {
    // The caller receives no folder name when this throws, so a half-filled folder has to be
    // removed here.
    RemoveRunCertificates(files);
    throw;
  }
  return files;
}

// An empty folder name means there is nothing to remove. File system errors are ignored, so
// cleanup during a failure does not replace the original exception, and a second call does no
// harm.
void RemoveRunCertificates(const RunCertificates& certificates) {
  if (certificates.folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(certificates.folder, ignored);
}

// The caller owns the returned context and must release it with SSL_CTX_free.
SSL_CTX* NewServerContext(const RunCertificates& certificates) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr) Fail("SSL_CTX_new");
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // These modes suit the non-blocking writes in Connection::Send. A large write may return after
  // part of the data, which lets Send renew its deadline on progress, and a retry may pass the
  // data from another address.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (SSL_CTX_use_certificate_chain_file(ctx, certificates.certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, certificates.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1) {
    // The context is a raw pointer and Fail throws, so it has to be freed first.
    SSL_CTX_free(ctx);
    Fail("loading the server certificate");
  }
  return ctx;
}

}  // namespace pelgrane::world
