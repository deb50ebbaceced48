#pragma once
// Character-set conversions. Page text inside the core is GBK bytes in std::string;
// conversions happen only at the edges (network, widgets, console, file names).
#include <string>
#include <string_view>

namespace pelgrane::text {

// The byte every unrepresentable or invalid character becomes in GBK text.
inline constexpr char kGbkReplacement = '?';

// UTF-8 → GBK. Characters GBK lacks and invalid UTF-8 sequences become '?'; a NUL becomes a
// blank, as in page decoding, so the text after it is kept.
std::string Utf8ToGbk(std::string_view utf8);

// GBK → UTF-8 (for widgets, console and file names). Invalid bytes become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// Big5 → GBK with traditional characters mapped to simplified ones.
std::string Big5ToSimplifiedGbk(std::string_view big5);

// GBK ⇄ UTF-32 for the line-dialect regular expressions. Invalid bytes become U+FFFD.
std::u32string GbkToUtf32(std::string_view gbk);
std::string Utf32ToGbk(std::u32string_view text);

// True when response bytes declare themselves GBK (charset="gbk or charset=GBK); every other
// page is read as UTF-8.
bool DeclaresGbk(std::string_view bytes);

// Response bytes → GBK page text: NUL bytes become blanks, and a page that does not
// declare charset="gbk / charset=GBK is taken as UTF-8 and converted.
std::string DecodePageText(std::string_view bytes);

}  // namespace pelgrane::text
