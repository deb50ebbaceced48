#pragma once
// Well-formed and ill-formed UTF-8 sequences, for stepping over a character that cannot be
// converted.
#include <cstddef>
#include <string_view>

namespace pelgrane::text {

// Length of the well-formed UTF-8 sequence at `pos`, or 0 when it is malformed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

// Bytes of the ill-formed UTF-8 sequence at `pos` that one replacement character stands for.
std::size_t Utf8InvalidLength(std::string_view text, std::size_t pos);

}  // namespace pelgrane::text
