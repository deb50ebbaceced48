#include "package/promo_tables.h"

#include <cstring>

namespace pelgrane::package {

namespace {

constexpr std::string_view kDelimiter = "|*|";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first place at or after `from` where `lowerNeedle` stands, ASCII letter case ignored;
// the needle starts with '<', so the search jumps from one '<' to the next.
std::size_t FindIgnoringCase(std::string_view text, std::string_view lowerNeedle, std::size_t from) {
  while (from < text.size()) {
    const void* found = std::memchr(text.data() + from, '<', text.size() - from);
    if (found == nullptr) return std::string_view::npos;
    const auto pos = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (pos + lowerNeedle.size() > text.size()) return std::string_view::npos;
    std::size_t k = 1;
    while (k < lowerNeedle.size() && Lower(text[pos + k]) == lowerNeedle[k]) ++k;
    if (k == lowerNeedle.size()) return pos;
    from = pos + 1;
  }
  return std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string RemovePromoTables(std::string_view packageRows) {
  // The same as replacing <TABLE[\s>](?:(?!\|\*\|)[\s\S])*?</TABLE> (letter case ignored) with
  // nothing, but in one pass: the regex search over a 40 MB package took longer than the whole
  // rest of the run end. A table never extends past the field it opens in: "|*|" is always a
  // field delimiter in rendered rows, and a match across it would swallow the following fields
  // and rows. The next closing tag and the next delimiter only move forward, so each is found
  // once however many opening tags there are.
  const std::string_view text = packageRows;
  std::string result;
  std::size_t copied = 0;
  std::size_t close = 0;      // the next "</table>" at or after the body start, once searched
  std::size_t delimiter = 0;  // the next "|*|" at or after the body start, once searched
  bool closeKnown = false;
  bool delimiterKnown = false;
  for (std::size_t open = FindIgnoringCase(text, "<table", 0); open != std::string_view::npos;
       open = FindIgnoringCase(text, "<table", open + 1)) {
    if (open < copied) continue;
    if (open + 6 >= text.size()) break;
    const char after = text[open + 6];
    if (!IsBlank(after) && after != '>') continue;
    const std::size_t body = open + 7;
    if (!closeKnown || close < body) {
      close = FindIgnoringCase(text, "</table>", body);
      closeKnown = true;
    }
    if (close == std::string_view::npos) break;  // no closing tag later: nothing more goes
    if (!delimiterKnown || (delimiter != std::string_view::npos && delimiter < body)) {
      delimiter = text.find(kDelimiter, body);
      delimiterKnown = true;
    }
    if (delimiter != std::string_view::npos && delimiter < close) continue;  // open in its field
    if (result.empty()) result.reserve(text.size());
    result.append(text, copied, open - copied);
    copied = close + 8;
    open = copied - 1;
  }
  if (copied == 0) return std::string(text);
  result.append(text, copied);
  return result;
}

}  // namespace pelgrane::package
