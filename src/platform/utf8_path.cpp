/*
 * Converts between UTF-8 strings and paths by copying the text unit by unit through char8_t
 * strings, without checking that it is valid UTF-8.
 */
#include "platform/utf8_path.h"

namespace pelgrane::platform {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace pelgrane::platform
