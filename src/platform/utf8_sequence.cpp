/*
 * Decodes or measures one UTF-8 character at a byte offset. A walk over text can ask for the
 * well-formed length and, on 0, step by the ill-formed length, which is at least 1 and so moves
 * on. The first byte is read unchecked, so `pos` must be below text.size().
 */
#include "platform/utf8_sequence.h"

namespace pelgrane::platform {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos, char32_t& value) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  // 0xC0 and 0xC1 could only begin overlong forms of characters below 0x80, so no branch takes
  // them.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
    value = lead & 0x07;
  } else
    return 0;
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E4 BD A0 goes 0x4, 0x13D, 0x4F60.
    value = (value << 6) | (next & 0x3F);
  }
  // E0 80 80 has the right shape but gives 0, below its minimum of 0x800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  char32_t value = 0;
  return Utf8SequenceLength(text, pos, value);
}

std::size_t Utf8InvalidLength(std::string_view text, std::size_t pos) {
  // The maximal subpart of an ill-formed sequence is replaced as one character.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t expected = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF)
    expected = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    expected = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    expected = 4;
  else
    return 1;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  std::size_t length = 1;
  while (length < expected && pos + length < text.size()) {
    const unsigned char next = byte(pos + length);
    if (next < low || next > high) break;
    // The narrowed range holds for the second byte only: ED A0 80 stops at length 1, E4 BD before
    // a letter at 2.
    low = 0x80;
    high = 0xBF;
    ++length;
  }
  return length;
}

}  // namespace pelgrane::platform
