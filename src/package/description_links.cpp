#include "package/description_links.h"

#include <cstring>
#include <string>

#include "package/field_escape.h"

namespace pelgrane::package {

namespace {

// The patterns below are found in one pass instead of by the regex service: over a 40 MB
// package the regex search took most of the run end. Like the table removal, a tag or
// attribute never spans a field delimiter "|*|"; comparisons are byte by byte with ASCII
// letter case ignored, as the patterns were.
constexpr std::string_view kDelimiter = "|*|";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsIgnoringCase(std::string_view text, std::size_t pos, std::string_view lowerNeedle) {
  if (pos + lowerNeedle.size() > text.size()) return false;
  for (std::size_t k = 0; k < lowerNeedle.size(); ++k) {
    if (Lower(text[pos + k]) != lowerNeedle[k]) return false;
  }
  return true;
}

// The next place at or after `from` that `lowerNeedle` begins at; its first byte is not a letter.
std::size_t FindIgnoringCase(std::string_view text, std::string_view lowerNeedle, std::size_t from) {
  while (from < text.size()) {
    const void* found = std::memchr(text.data() + from, lowerNeedle.front(), text.size() - from);
    if (found == nullptr) return std::string_view::npos;
    const auto pos = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    if (StartsIgnoringCase(text, pos, lowerNeedle)) return pos;
    from = pos + 1;
  }
  return std::string_view::npos;
}

// The next "|*|" at or after `from`, remembered: the searches of one pass only move forward.
class NextDelimiter {
 public:
  explicit NextDelimiter(std::string_view text) : text_(text) {}
  std::size_t From(std::size_t from) {
    if (!known_ || (at_ != std::string_view::npos && at_ < from)) {
      at_ = text_.find(kDelimiter, from);
      known_ = true;
    }
    return at_;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  bool known_ = false;
};

// Every <a…> and </a> tag removed: the same as replacing <a((?:(?!\|\*\|).)+?)>|</a>.
std::string RemoveLinkTags(std::string_view text) {
  std::string result;
  std::size_t copied = 0;
  NextDelimiter delimiter(text);
  std::size_t close = 0;  // the next '>' at or after the search start, once searched
  bool closeKnown = false;
  for (std::size_t open = FindIgnoringCase(text, "<", 0); open != std::string_view::npos;
       open = FindIgnoringCase(text, "<", open + 1)) {
    std::size_t end = std::string_view::npos;
    if (StartsIgnoringCase(text, open, "</a>")) {
      end = open + 4;
    } else if (StartsIgnoringCase(text, open, "<a") && open + 3 <= text.size()) {
      // At least one character after "<a", then the nearest '>' with no delimiter before it.
      const std::size_t body = open + 2;
      if (!closeKnown || (close != std::string_view::npos && close < body + 1)) {
        const std::size_t found = text.find('>', body + 1);
        close = found;
        closeKnown = true;
      }
      if (close != std::string_view::npos) {
        const std::size_t next = delimiter.From(body);
        if (next == std::string_view::npos || next >= close) end = close + 1;
      }
    }
    if (end == std::string_view::npos) continue;
    if (result.empty()) result.reserve(text.size());
    result.append(text, copied, open - copied);
    copied = end;
    open = end - 1;
  }
  if (copied == 0) return std::string(text);
  result.append(text, copied);
  return result;
}

// Every href=""…"" given `replacement`: the same as replacing href=""((?:(?!\|\*\|)[\s\S])*?)"".
std::string ReplaceLinks(std::string_view text, std::string_view replacement) {
  std::string result;
  std::size_t copied = 0;
  NextDelimiter delimiter(text);
  std::size_t close = 0;  // the next "" at or after the body start, once searched
  bool closeKnown = false;
  // Found by its '=""' with "href" (any letter case) in front.
  for (std::size_t equals = text.find("=\"\"", 4); equals != std::string_view::npos;
       equals = text.find("=\"\"", equals + 1)) {
    if (!StartsIgnoringCase(text, equals - 4, "href")) continue;
    const std::size_t at = equals - 4;
    if (at < copied) continue;
    const std::size_t body = at + 7;
    if (!closeKnown || (close != std::string_view::npos && close < body)) {
      close = text.find("\"\"", body);
      closeKnown = true;
    }
    if (close == std::string_view::npos) break;
    const std::size_t next = delimiter.From(body);
    if (next != std::string_view::npos && next < close) continue;
    if (result.empty()) result.reserve(text.size());
    result.append(text, copied, at - copied);
    result.append(replacement);
    copied = close + 2;
    equals = copied + 3;  // the next match starts at copied or later
  }
  if (copied == 0) return std::string(text);
  result.append(text, copied);
  return result;
}

}  // namespace

std::string ProcessDescriptionLinks(std::string_view packageRows, bool removeLinks, std::string_view replacementLink) {
  if (removeLinks) return RemoveLinkTags(packageRows);
  // The typed link goes inside a quoted description field: escape it like any content.
  const std::string replacement = "href=\"\"" + EscapeFieldContent(replacementLink, QuoteForm::Plain) + "\"\"";
  return ReplaceLinks(packageRows, replacement);
}

}  // namespace pelgrane::package
