#include "net/trust_store.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <filesystem>

#include "platform/system_certificates.h"

namespace pelgrane::net {
namespace {

// What libcurl would trust by default: the distribution's CA file and certificate folder.
void DefaultLocations(std::string& file, std::string& folder) {
  if (CURL* probe = curl_easy_init()) {
    char* value = nullptr;
    if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &value) == CURLE_OK && value != nullptr) file = value;
    value = nullptr;
    if (curl_easy_getinfo(probe, CURLINFO_CAPATH, &value) == CURLE_OK && value != nullptr) folder = value;
    curl_easy_cleanup(probe);
  }
  if (file.empty() && folder.empty()) file = "/etc/ssl/certs/ca-certificates.crt";
}

// Adds the system's own root certificates (DER); a certificate OpenSSL cannot read is left out.
void AddSystemCertificates(X509_STORE* store) {
  for (const std::string& der : platform::SystemRootCertificates()) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    if (X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(der.size()))) {
      X509_STORE_add_cert(store, certificate);
      X509_free(certificate);
    }
  }
}

// Adds every certificate of the PEM text; the number added.
int AddPemCertificates(X509_STORE* store, const std::string& pem) {
  BIO* in = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (in == nullptr) return 0;
  int added = 0;
  while (X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, certificate) == 1) ++added;
    X509_free(certificate);
  }
  BIO_free(in);
  return added;
}

}  // namespace

std::shared_ptr<const TrustStore> TrustStore::Build(std::string extraPem) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return nullptr;
  std::string file, folder;
  DefaultLocations(file, folder);
  // The hashed folder is read lazily, one issuer at a time, as verification asks; where it exists
  // it holds the same certificates as the bundle file (the distribution writes both), so the
  // file's 100-odd certificates are parsed only when there is no folder. A missing file or
  // folder leaves fewer certificates trusted, never more.
  std::error_code error;
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
    X509_STORE_load_path(store, folder.c_str());
  } else if (!file.empty()) {
    X509_STORE_load_file(store, file.c_str());
  }
  AddSystemCertificates(store);
  if (!extraPem.empty() && AddPemCertificates(store, extraPem) == 0) {
    X509_STORE_free(store);
    return nullptr;
  }
  return std::shared_ptr<const TrustStore>(new TrustStore(store, std::move(extraPem)));
}

TrustStore::TrustStore(x509_store_st* store, std::string extraPem) : store_(store), extraPem_(std::move(extraPem)) {}

TrustStore::~TrustStore() { X509_STORE_free(store_); }

bool TrustStore::InstallInto(void* sslContext) const {
  if (X509_STORE_up_ref(store_) != 1) return false;
  // The context takes over the reference just added and drops the store it had.
  SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), store_);
  return true;
}

}  // namespace pelgrane::net
