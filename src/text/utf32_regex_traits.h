#pragma once
// Boost.Regex traits for UTF-32 text (char32_t), so the line dialect runs on whole code points
// whatever the width of wchar_t (16 bits on Windows). Letter case and character classes are
// those of the classic "C" locale: ASCII only, on every system.

#include <boost/regex.hpp>
#include <cstdint>
#include <locale>
#include <string>

namespace pelgrane::text::detail {

class Utf32RegexTraits {
 public:
  using char_type = char32_t;
  using size_type = std::size_t;
  using string_type = std::u32string;
  using locale_type = std::locale;
  using char_class_type = std::uint32_t;
  struct boost_extensions_tag {};

  static size_type length(const char_type* p) { return std::char_traits<char32_t>::length(p); }

  boost::regex_constants::syntax_type syntax_type(char_type c) const {
    return IsAscii(c) ? boost::BOOST_REGEX_DETAIL_NS::get_default_syntax_type(static_cast<char>(c))
                      : boost::regex_constants::syntax_char;
  }
  boost::regex_constants::escape_syntax_type escape_syntax_type(char_type c) const {
    return IsAscii(c) ? boost::BOOST_REGEX_DETAIL_NS::get_default_escape_syntax_type(static_cast<char>(c))
                      : boost::regex_constants::syntax_char;
  }

  char_type translate(char_type c) const { return c; }
  char_type translate_nocase(char_type c) const { return tolower(c); }
  char_type translate(char_type c, bool icase) const { return icase ? translate_nocase(c) : c; }
  char_type tolower(char_type c) const { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }
  char_type toupper(char_type c) const { return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c; }

  // Ranges compare code points (collation is never switched on).
  string_type transform(const char_type* p1, const char_type* p2) const { return string_type(p1, p2); }
  string_type transform_primary(const char_type* p1, const char_type* p2) const {
    string_type out(p1, p2);
    for (char32_t& c : out) c = tolower(c);
    return out;
  }

  char_class_type lookup_classname(const char_type* p1, const char_type* p2) const;
  string_type lookup_collatename(const char_type* p1, const char_type* p2) const;
  bool isctype(char_type c, char_class_type mask) const;

  int value(char_type c, int radix) const;
  std::intmax_t toi(const char_type*& p1, const char_type* p2, int radix) const;
  std::string error_string(boost::regex_constants::error_type n) const {
    return boost::BOOST_REGEX_DETAIL_NS::get_default_error_string(n);
  }

  locale_type imbue(locale_type l) {
    locale_type old = locale_;
    locale_ = l;
    return old;
  }
  locale_type getloc() const { return locale_; }

 private:
  static bool IsAscii(char_type c) { return c > 0 && c < 0x7F; }
  locale_type locale_ = std::locale::classic();
};

}  // namespace pelgrane::text::detail
