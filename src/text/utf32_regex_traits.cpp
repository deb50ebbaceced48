/*
 * Gives Boost.Regex its character knowledge for UTF-32 text: classes, collating names and digit
 * values. A class name is turned into a bit mask by lookup_classname, and isctype later tests
 * characters against that mask through ClassesOf. The name table and ClassesOf must therefore
 * agree on what each bit means.
 */
#include "text/utf32_regex_traits.h"

#include <array>
#include <string_view>

namespace pelgrane::text::detail {
namespace {

// One bit per basic property, so that a class can be a union of them; the underscore has its own
// bit because the word class needs it beside letters and digits.
enum ClassBit : std::uint32_t {
  kAlpha = 1u << 0,
  kDigit = 1u << 1,
  kLower = 1u << 2,
  kUpper = 1u << 3,
  kSpace = 1u << 4,
  kBlank = 1u << 5,
  kCntrl = 1u << 6,
  kPunct = 1u << 7,
  kXdigit = 1u << 8,
  kUnderscore = 1u << 9,
  kVertical = 1u << 10,
  kPrint = 1u << 11,
  kGraph = 1u << 12,
};

struct ClassName {
  std::string_view name;
  std::uint32_t mask;
};

// Names must be in lower case here, since the lookup lowers the requested name before comparing.
constexpr std::array<ClassName, 21> kClassNames{{
    {"alnum", kAlpha | kDigit},
    {"alpha", kAlpha},
    {"blank", kBlank},
    {"cntrl", kCntrl},
    {"d", kDigit},
    {"digit", kDigit},
    {"graph", kGraph},
    {"h", kBlank},
    {"l", kLower},
    {"lower", kLower},
    {"print", kPrint},
    {"punct", kPunct},
    {"s", kSpace},
    {"space", kSpace},
    {"u", kUpper},
    {"upper", kUpper},
    {"v", kVertical},
    {"w", kAlpha | kDigit | kUnderscore},
    {"word", kAlpha | kDigit | kUnderscore},
    {"x", kXdigit},
    {"xdigit", kXdigit},
}};

// The classes one character belongs to in the classic locale; nothing outside ASCII.
std::uint32_t ClassesOf(char32_t c) {
  if (c > 0x7F) return 0;
  std::uint32_t mask = 0;
  const bool lower = c >= U'a' && c <= U'z';
  const bool upper = c >= U'A' && c <= U'Z';
  const bool digit = c >= U'0' && c <= U'9';
  if (lower) mask |= kLower | kAlpha;
  if (upper) mask |= kUpper | kAlpha;
  if (digit) mask |= kDigit;
  if (digit || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F')) mask |= kXdigit;
  if (c == U'_') mask |= kUnderscore;
  if (c == U' ' || (c >= U'\t' && c <= U'\r')) mask |= kSpace;
  if (c == U' ' || c == U'\t') mask |= kBlank;
  // LF, VT, FF and CR; tab counts as blank instead, and both groups lie within kSpace.
  if (c >= U'\n' && c <= U'\r') mask |= kVertical;
  if (c < 0x20 || c == 0x7F) mask |= kCntrl;
  if (c >= 0x20 && c < 0x7F) mask |= kPrint;
  if (c > 0x20 && c < 0x7F) {
    mask |= kGraph;
    if (!lower && !upper && !digit) mask |= kPunct;
  }
  return mask;
}

}  // namespace

// An unknown or non-ASCII name gives 0, a mask that no character satisfies in isctype.
Utf32RegexTraits::char_class_type Utf32RegexTraits::lookup_classname(const char_type* p1, const char_type* p2) const {
  std::string name;
  for (const char_type* p = p1; p != p2; ++p) {
    if (*p > 0x7F) return 0;
    name += static_cast<char>(tolower(*p));
  }
  for (const ClassName& entry : kClassNames) {
    if (entry.name == name) return entry.mask;
  }
  return 0;
}

Utf32RegexTraits::string_type Utf32RegexTraits::lookup_collatename(const char_type* p1, const char_type* p2) const {
  std::string name;
  for (const char_type* p = p1; p != p2; ++p) {
    // Leaves before the cast to char below, which would cut a wider code point to one byte; a lone
    // character still stands for itself.
    if (*p > 0x7F) return p2 - p1 == 1 ? string_type(1, *p1) : string_type();
    name += static_cast<char>(*p);
  }
  const std::string known = boost::BOOST_REGEX_DETAIL_NS::lookup_default_collate_name(name);
  if (!known.empty()) return string_type(known.begin(), known.end());
  return p2 - p1 == 1 ? string_type(1, *p1) : string_type();
}

// One shared bit is enough: "_" belongs to the word class through kUnderscore alone.
bool Utf32RegexTraits::isctype(char_type c, char_class_type mask) const { return (ClassesOf(c) & mask) != 0; }

// Letters count on past "f" up to 35 and the radix check then rejects what is too large: in radix
// 16 "f" gives 15, while "g" would be 16 and gives -1.
int Utf32RegexTraits::value(char_type c, int radix) const {
  int digit = -1;
  if (c >= U'0' && c <= U'9')
    digit = static_cast<int>(c - U'0');
  else if (c >= U'a' && c <= U'z')
    digit = static_cast<int>(c - U'a') + 10;
  else if (c >= U'A' && c <= U'Z')
    digit = static_cast<int>(c - U'A') + 10;
  return digit >= 0 && digit < radix ? digit : -1;
}

// Boost judges each digit through value() above and moves p1, taken by reference, past the digits
// it used.
std::intmax_t Utf32RegexTraits::toi(const char_type*& p1, const char_type* p2, int radix) const {
  return boost::BOOST_REGEX_DETAIL_NS::global_toi(p1, p2, radix, *this);
}

}  // namespace pelgrane::text::detail
