#pragma once
// Recognising a downloaded picture by its first bytes, and telling a failed download from a
// picture. The type names the description picture's file; an unrecognised answer gets a long
// name on purpose, which makes the caller fetch it a second time by the other engine.
#include <string>
#include <string_view>

namespace pelgrane::media {

// The 49-byte 1x1 GIF89a a picture host sends for a picture it will not serve.
std::string_view BlankGif();

// The first ten bytes (fewer if there are fewer) in upper-case hex without leading zeros,
// a zero byte written "00": 89 50 0A 00 → "8950A00".
std::string PictureSignature(std::string_view bytes);

// "jpg", "tga", "gif", "png", "bmp", "pcx", "tiff", "ico", "cur", "iff", "ani", or the first ten
// signature characters followed by ".JPG" (".JPG" alone for empty bytes).
std::string PictureType(std::string_view bytes);

// Empty, equal to BlankGif(), or "404" in the text before the first zero byte.
bool IsFailedPicture(std::string_view bytes);

}  // namespace pelgrane::media
