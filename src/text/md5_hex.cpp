/*
 * Hashes the bytes through OpenSSL and spells each digest byte high half first, so 0x3A becomes
 * "3a".
 */
#include "text/md5_hex.h"

#include <openssl/evp.h>

namespace pelgrane::text {

std::string Md5Hex(std::string_view text, bool shortForm) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0x0F]);
  }
  // Of 32 digits, starting at index 8 drops eight at either end.
  return shortForm ? hex.substr(8, 16) : hex;
}

}  // namespace pelgrane::text
