#pragma once
// Conversion between the encodings the tool meets: UTF-8, the Chinese code pages 936 (GBK) and
// 950 (Big5), and UTF-32LE for the line dialect's patterns. POSIX converts with iconv (glibc's
// CP936/CP950), Windows with MultiByteToWideChar/WideCharToMultiByte; both recover from bad
// input character by character instead of stopping.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pelgrane::platform {

enum class Encoding { Utf8, Gbk, Big5, Utf32Le };

// How many input bytes to skip when the character at `pos` cannot be converted.
using InvalidStep = std::function<std::size_t(std::string_view input, std::size_t pos)>;

// Converts `input` from one encoding to another. Each character that is invalid or has no form
// in the target becomes `replacement` (already in the target encoding); `step` says how many
// input bytes that character covers.
std::string ConvertEncoding(std::string_view input, Encoding from, Encoding to, std::string_view replacement,
                            const InvalidStep& step);

}  // namespace pelgrane::platform
