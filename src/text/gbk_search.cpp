#include "text/gbk_search.h"

namespace pelgrane::text {
namespace {

unsigned char Byte(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

char FoldAscii(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// Compares needle with text at `at` (a character boundary). ASCII letters fold when
// asked; both bytes of a double-byte character always compare exactly.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view needle, bool ignoreCase) {
  if (at + needle.size() > text.size()) return false;
  std::size_t i = 0;
  while (i < needle.size()) {
    const unsigned char n = Byte(needle, i);
    const unsigned char t = Byte(text, at + i);
    if (IsGbkLead(n) && i + 1 < needle.size()) {
      if (n != t || needle[i + 1] != text[at + i + 1]) return false;
      i += 2;
      continue;
    }
    if (ignoreCase ? FoldAscii(n) != FoldAscii(t) : n != t) return false;
    ++i;
  }
  return true;
}

}  // namespace

std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
  return IsGbkLead(Byte(text, pos)) && pos + 1 < text.size() ? 2 : 1;
}

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from, bool ignoreCase) {
  if (from > text.size()) return npos;
  const unsigned char first = needle.empty() ? 0 : Byte(needle, 0);
  const bool foldFirst = ignoreCase && first < 0x80;
  std::size_t pos = 0;
  while (pos < from) pos += GbkCharLength(text, pos);
  if (needle.empty()) return pos <= text.size() ? pos : npos;
  while (pos + needle.size() <= text.size()) {
    const unsigned char c = Byte(text, pos);
    if ((c == first || (foldFirst && FoldAscii(c) == FoldAscii(first))) && MatchesAt(text, pos, needle, ignoreCase)) {
      return pos;
    }
    pos += GbkCharLength(text, pos);
  }
  return npos;
}

std::size_t FindLastText(std::string_view text, std::string_view needle, bool ignoreCase) {
  std::size_t last = npos;
  std::size_t pos = 0;
  while ((pos = FindText(text, needle, pos, ignoreCase)) != npos) {
    last = pos;
    if (pos >= text.size()) break;
    pos += GbkCharLength(text, pos);
  }
  return last;
}

std::string ReplaceText(std::string_view text, std::string_view needle, std::string_view replacement,
                        bool ignoreCase) {
  if (needle.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  std::size_t found;
  while ((found = FindText(text, needle, pos, ignoreCase)) != npos) {
    out.append(text.substr(pos, found - pos));
    out.append(replacement);
    pos = found + needle.size();
  }
  out.append(text.substr(pos));
  return out;
}

namespace {

bool IsBlankAt(std::string_view text, std::size_t pos, std::size_t& length) {
  if (text[pos] == ' ') { length = 1; return true; }
  if (pos + 1 < text.size() && Byte(text, pos) == 0xA1 && Byte(text, pos + 1) == 0xA1) { length = 2; return true; }
  return false;
}

}  // namespace

std::string TrimLeftBlanks(std::string_view text) {
  std::size_t pos = 0;
  std::size_t length = 0;
  while (pos < text.size() && IsBlankAt(text, pos, length)) pos += length;
  return std::string(text.substr(pos));
}

std::string TrimRightBlanks(std::string_view text) {
  // Walk by characters so a trailing A1 A1 is only taken when it really is one character.
  std::size_t keep = 0;
  std::size_t pos = 0;
  std::size_t length = 0;
  while (pos < text.size()) {
    if (IsBlankAt(text, pos, length)) {
      pos += length;
    } else {
      pos += GbkCharLength(text, pos);
      keep = pos;
    }
  }
  return std::string(text.substr(0, keep));
}

std::string TrimBlanks(std::string_view text) { return TrimRightBlanks(TrimLeftBlanks(text)); }

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); i += GbkCharLength(out, i)) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + ('a' - 'A'));
  }
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); i += GbkCharLength(out, i)) {
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - ('a' - 'A'));
  }
  return out;
}

}  // namespace pelgrane::text
