/*
 * Enciphers a file name into hexadecimal text and deciphers it again. Both directions go through
 * Run, which takes key and IV from the digest DayKey makes of the secret and the date, so a name
 * can be read back only with the secret and date it was written with. ArchiveKeyDate makes the
 * date text; the other functions take it as an argument and read no clock.
 */
#include "stages/archive_name.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace pelgrane::stages {

namespace {

using Digest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

Digest DayKey(std::string_view secret, std::string_view keyDate) {
  const std::string material = std::string(secret) + "|" + std::string(keyDate);
  Digest digest{};
  SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), digest.data());
  return digest;
}

std::optional<std::string> Run(bool encrypt, std::string_view input, std::string_view secret,
                               std::string_view keyDate) {
  const Digest key = DayKey(secret, keyDate);
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                &EVP_CIPHER_CTX_free);
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), key.data() + 16, encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  // CBC padding adds 1 to 16 bytes, so 32 spare bytes are enough: a 5-byte name becomes 16 bytes
  // and a 16-byte name 32.
  std::vector<unsigned char> out(input.size() + 32);
  int written = 0;
  int finalWritten = 0;
  // The final call writes the last block right behind the `written` bytes. When deciphering it
  // also checks the padding, so text that is not whole blocks or ends in bad padding gives
  // nullopt.
  if (EVP_CipherUpdate(context.get(), out.data(), &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), out.data() + written, &finalWritten) != 1) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written + finalWritten));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string ArchiveKeyDate(std::chrono::system_clock::time_point when) {
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(when)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

std::string EncipherArchiveName(std::string_view fileName, std::string_view secret, std::string_view keyDate) {
  const std::optional<std::string> cipher = Run(true, fileName, secret, keyDate);
  // Even an empty name enciphers to one block of padding, 32 digits, so an empty result can stand
  // for failure.
  if (!cipher) return {};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // Unsigned, so that byte >> 4 stays within 0-15 for bytes from 0x80 up: 0xAF gives A, then F.
  for (const unsigned char byte : *cipher) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::optional<std::string> DecipherArchiveName(std::string_view hex, std::string_view secret,
                                               std::string_view keyDate) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return Run(false, bytes, secret, keyDate);
}

}  // namespace pelgrane::stages
