#pragma once
// MD5 digests as hex text: the open-platform request signature and the picture file names.
#include <string>
#include <string_view>

namespace pelgrane::text {

// MD5 of the bytes as 32 lower-case hex digits; the short form is digits 9–24 (16 digits).
std::string Md5Hex(std::string_view text, bool shortForm = false);

}  // namespace pelgrane::text
