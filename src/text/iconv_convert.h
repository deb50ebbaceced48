#pragma once
// Thin wrapper over iconv that recovers from bad input instead of stopping.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pelgrane::text {

// How many input bytes to skip when the character at `pos` cannot be converted.
using InvalidStep = std::function<std::size_t(std::string_view input, std::size_t pos)>;

// Converts `input` between iconv encodings. Each character that is invalid or has no
// form in the target becomes `replacement` (already in the target encoding).
std::string IconvConvert(std::string_view input, const char* from, const char* to,
                         std::string_view replacement, const InvalidStep& step);

// Length of the well-formed UTF-8 sequence at `pos`, or 0 when it is malformed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

// Bytes of the ill-formed UTF-8 sequence at `pos` that one replacement character stands for.
std::size_t Utf8InvalidLength(std::string_view text, std::size_t pos);

}  // namespace pelgrane::text
