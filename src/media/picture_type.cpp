/*
 * Tells a picture's type from its leading bytes, and a failed download from a picture. PictureType
 * matches the text made by PictureSignature against an ordered rule list, while IsFailedPicture
 * looks at the bytes themselves; the two are independent, so BlankGif() has type "gif" and still
 * counts as failed.
 */
#include "media/picture_type.h"

#include <array>

namespace pelgrane::media {

namespace {

constexpr unsigned char kBlankGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x91, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21,
                                       0xF9, 0x04, 0x01, 0x00, 0x00, 0x02, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                       0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x54, 0x01, 0x00, 0x3B};
static_assert(sizeof(kBlankGif) == 49);

struct TypeRule {
  std::array<std::string_view, 2> prefixes;  // an empty second prefix takes no part
  std::string_view type;
};

// In this order; the first rule with a fitting prefix wins. Some prefixes start with "0" and so
// can never fit a signature (a non-zero byte never gives a leading "0"); they stay for the order.
constexpr TypeRule kRules[] = {
    {{"FFD8", ""}, "jpg"},
    {{"0000020000", "0000100000"}, "tga"},
    {{"474946383961", "474946383761"}, "gif"},
    {{"89504E47", ""}, "png"},
    {{"424D", ""}, "bmp"},
    {{"0A", ""}, "pcx"},
    {{"4D4D", "4949"}, "tiff"},
    {{"0000010001002020", "00001001002020"}, "ico"},
    {{"0000020001002020", ""}, "cur"},
    {{"464F524D", ""}, "iff"},
    {{"52494646", ""}, "ani"},
};

constexpr std::size_t kSignatureBytes = 10;
constexpr std::size_t kUnknownTypeSignatureChars = 10;

}  // namespace

std::string_view BlankGif() { return {reinterpret_cast<const char*>(kBlankGif), sizeof(kBlankGif)}; }

std::string PictureSignature(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string signature;
  for (std::size_t i = 0; i < bytes.size() && i < kSignatureBytes; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0) {
      signature += "00";
    } else {
      // A byte below 0x10 gives a single digit, so prefixes are compared with text, not with byte
      // positions: 0A 05 becomes "A5".
      if (byte >= 0x10) signature += kHex[byte >> 4];
      signature += kHex[byte & 0x0F];
    }
  }
  return signature;
}

std::string PictureType(std::string_view bytes) {
  const std::string signature = PictureSignature(bytes);
  for (const TypeRule& rule : kRules) {
    for (std::string_view prefix : rule.prefixes) {
      // Every string starts with an empty prefix, so without the first test the unused second slot
      // of "jpg" would match everything.
      if (!prefix.empty() && signature.starts_with(prefix)) return std::string(rule.type);
    }
  }
  // After 16 digits and a dot, even ".JPG" alone makes a name of 21 characters, over the 20 that
  // FetchDescriptionPicture accepts without a second fetch.
  return signature.substr(0, kUnknownTypeSignatureChars) + ".JPG";
}

bool IsFailedPicture(std::string_view bytes) {
  if (bytes.empty() || bytes == BlankGif()) return true;
  // Without a zero byte, find gives npos and the whole answer is searched, as with a plain text
  // error page. Otherwise a "404" behind the first zero byte does not count.
  const std::string_view leading = bytes.substr(0, bytes.find('\0'));
  return leading.find("404") != std::string_view::npos;
}

}  // namespace pelgrane::media
