#include "text/gbk_search.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace pelgrane::text {
namespace {

unsigned char Byte(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

char FoldAscii(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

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

namespace {

bool IsAsciiLetter(char c) {
  const auto lower = static_cast<unsigned char>(c | 0x20);
  return lower >= 'a' && lower <= 'z';
}

// The next position at or after `from` holding either case of one ASCII letter, by memchr;
// each case's next position is kept until passed, so a rare case is not searched for again
// at every occurrence of the other.
class LetterScan {
 public:
  LetterScan(std::string_view text, std::size_t end, char letter)
      : text_(text), end_(end), cases_{static_cast<char>(letter | 0x20), static_cast<char>(letter & ~0x20)} {}

  std::size_t Next(std::size_t from) {
    for (int i = 0; i < 2; ++i) {
      if (next_[i] != kUnknown && next_[i] >= from) continue;
      const auto* found = static_cast<const char*>(std::memchr(text_.data() + from, cases_[i], end_ - from));
      next_[i] = found != nullptr ? static_cast<std::size_t>(found - text_.data()) : end_;
    }
    return std::min(next_[0], next_[1]);
  }

 private:
  static constexpr std::size_t kUnknown = npos;
  std::string_view text_;
  std::size_t end_;
  char cases_[2];
  std::size_t next_[2] = {kUnknown, kUnknown};
};

// The first occurrence at a character boundary at or after `boundary`, which must itself be
// a character boundary: the scan never looks at the bytes before it. Candidates are found at
// memchr speed; only the bytes just before a candidate are walked to tell whether it
// starts a character (a byte that cannot lead a pair always ends one), and the walk never
// goes back past the previous candidate, so the whole search stays one pass.
std::size_t FindFromBoundary(std::string_view text, std::string_view needle, std::size_t boundary, bool ignoreCase) {
  if (needle.empty()) return boundary;
  if (needle.size() > text.size()) return npos;
  const std::size_t candidatesEnd = text.size() - needle.size() + 1;  // a start at or past it does not fit
  // A needle without ASCII letters compares byte for byte even when letter case is ignored.
  const bool bytewise = !ignoreCase || std::none_of(needle.begin(), needle.end(), IsAsciiLetter);
  // Otherwise candidates are the places of the first byte (either case when it is a letter).
  std::optional<LetterScan> letters;
  if (!bytewise && IsAsciiLetter(needle[0])) letters.emplace(text, candidatesEnd, needle[0]);
  std::size_t pos = boundary;
  while (pos < candidatesEnd) {
    std::size_t candidate;
    if (bytewise) {
      candidate = text.find(needle, pos);
      if (candidate == npos) return npos;
    } else {
      if (letters) {
        candidate = letters->Next(pos);
      } else {
        const void* found = std::memchr(text.data() + pos, needle[0], candidatesEnd - pos);
        candidate =
            found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : candidatesEnd;
      }
      if (candidate == candidatesEnd) return npos;
    }
    std::size_t start = candidate;
    while (start > pos && IsGbkLead(Byte(text, start - 1))) --start;
    while (start < candidate) start += GbkCharLength(text, start);
    if (start != candidate) {
      pos = start;  // the candidate was the second byte of a pair
      continue;
    }
    if (bytewise || MatchesAt(text, candidate, needle, ignoreCase)) return candidate;
    pos = candidate + GbkCharLength(text, candidate);
  }
  return npos;
}

// The first character boundary at or after `pos`. A byte that cannot lead a double-byte
// character always ends one (it is a character of its own or the second byte of a pair), so
// the walk starts right after the nearest such byte before `pos`, never at byte 0.
std::size_t BoundaryAtOrAfter(std::string_view text, std::size_t pos) {
  std::size_t start = pos;
  while (start > 0 && IsGbkLead(Byte(text, start - 1))) --start;
  while (start < pos) start += GbkCharLength(text, start);
  return start;
}

// The boundary at or after `end`, walked from `boundary` (a boundary at or before `end`).
std::size_t WalkTo(std::string_view text, std::size_t boundary, std::size_t end) {
  while (boundary < end && boundary < text.size()) boundary += GbkCharLength(text, boundary);
  return boundary;
}

}  // namespace

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from, bool ignoreCase) {
  if (from > text.size()) return npos;
  return FindFromBoundary(text, needle, BoundaryAtOrAfter(text, from), ignoreCase);
}

std::size_t FindTextFrom(std::string_view text, std::string_view needle, std::size_t start, bool ignoreCase) {
  if (start > text.size()) return npos;
  return FindFromBoundary(text, needle, start, ignoreCase);
}

std::size_t FindNextText(std::string_view text, std::string_view needle, std::size_t previous, bool ignoreCase) {
  if (previous >= text.size()) return npos;
  const std::size_t end = previous + std::max<std::size_t>(needle.size(), 1);
  return FindFromBoundary(text, needle, WalkTo(text, previous, end), ignoreCase);
}

std::size_t FindLastText(std::string_view text, std::string_view needle, bool ignoreCase) {
  if (needle.empty()) return text.size();
  // One pass: each search goes on from the character after the previous occurrence, so
  // overlapping occurrences count too.
  std::size_t last = npos;
  std::size_t pos = 0;
  while ((pos = FindFromBoundary(text, needle, pos, ignoreCase)) != npos) {
    last = pos;
    pos += GbkCharLength(text, pos);
  }
  return last;
}

std::string ReplaceText(std::string_view text, std::string_view needle, std::string_view replacement, bool ignoreCase) {
  if (needle.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this is in `out`
  std::size_t boundary = 0;
  std::size_t found;
  while ((found = FindFromBoundary(text, needle, boundary, ignoreCase)) != npos) {
    out.append(text.substr(copied, found - copied));
    out.append(replacement);
    copied = found + needle.size();
    // A needle ending in a lone lead byte can end inside a character: go on after it.
    boundary = WalkTo(text, found, copied);
  }
  out.append(text.substr(copied));
  return out;
}

namespace {

bool IsBlankAt(std::string_view text, std::size_t pos, std::size_t& length) {
  if (text[pos] == ' ') {
    length = 1;
    return true;
  }
  if (pos + 1 < text.size() && Byte(text, pos) == 0xA1 && Byte(text, pos + 1) == 0xA1) {
    length = 2;
    return true;
  }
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
