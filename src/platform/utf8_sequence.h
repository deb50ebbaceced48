#pragma once
// Well-formed and ill-formed UTF-8 sequences, one character at a time: the one reading of UTF-8
// that the Windows code page conversion, text's stepping over a character that cannot be
// converted and the package path check share.
#include <cstddef>
#include <string_view>

namespace pelgrane::platform {

// Length of the well-formed UTF-8 sequence at `pos`, its character in `value`; 0 when it is
// malformed (`value` is then meaningless).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos, char32_t& value);

// Length of the well-formed UTF-8 sequence at `pos`, or 0 when it is malformed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

// Bytes of the ill-formed UTF-8 sequence at `pos` that one replacement character stands for.
std::size_t Utf8InvalidLength(std::string_view text, std::size_t pos);

}  // namespace pelgrane::platform
