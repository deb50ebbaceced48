/*
 * Copies the X.509 entries of the ROOT store into strings, giving an empty list when the store
 * cannot be opened.
 */
#include "platform/system_certificates.h"

#include <windows.h>

#include <wincrypt.h>

namespace pelgrane::platform {

std::vector<std::string> SystemRootCertificates() {
  std::vector<std::string> certificates;
  HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (store == nullptr) return certificates;
  PCCERT_CONTEXT context = nullptr;
  // Each call frees the context passed in and returns the next, so none is freed here and the
  // bytes must be copied within the round.
  while ((context = CertEnumCertificatesInStore(store, context)) != nullptr) {
    if (context->dwCertEncodingType & X509_ASN_ENCODING) {
      certificates.emplace_back(reinterpret_cast<const char*>(context->pbCertEncoded), context->cbCertEncoded);
    }
  }
  CertCloseStore(store, 0);
  return certificates;
}

}  // namespace pelgrane::platform
