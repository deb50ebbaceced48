/*
 * Cuts pieces out of text by locating markers with the searches from gbk_search and copying the
 * bytes before, between or after them. A missing marker gives an empty string, which a caller
 * cannot tell from a value that is really empty. Only TextBetween expands the quote placeholder;
 * the other functions search for their markers exactly as given.
 */
#include "text/markers.h"

#include "text/gbk_search.h"

namespace pelgrane::text {

// "#引号" in GBK.
const std::string kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

namespace {

// Turns a 1-based position into an index: 5 becomes 4, while 1, 0 and negative values mean the
// start.
std::size_t StartIndex(long startPosition) {
  return startPosition > 1 ? static_cast<std::size_t>(startPosition - 1) : 0;
}

}  // namespace

std::string TextBetween(std::string_view text, std::string_view start, std::string_view end, long startPosition,
                        bool caseSensitive) {
  // Expanded before searching, so that the marker size skipped below is that of the text really
  // matched, not of the five-byte placeholder.
  const std::string startMarker = ReplaceText(start, kQuotePlaceholder, "\"");
  const std::string endMarker = ReplaceText(end, kQuotePlaceholder, "\"");
  const bool ignoreCase = !caseSensitive;
  const std::size_t from = StartIndex(startPosition);
  const std::size_t found = FindText(text, startMarker, from, ignoreCase);
  if (found == npos) return {};
  const std::string_view rest = text.substr(found + startMarker.size());
  const std::size_t stop = FindText(rest, endMarker, from, ignoreCase);
  if (stop == npos) return {};
  return std::string(rest.substr(0, stop));
}

std::string TextLeftOf(std::string_view text, std::string_view marker, long startPosition, bool caseInsensitive) {
  const std::size_t found = FindText(text, marker, StartIndex(startPosition), caseInsensitive);
  if (found == npos) return {};
  return std::string(text.substr(0, found));
}

std::string TextAfterLast(std::string_view text, std::string_view marker, bool caseInsensitive) {
  const std::size_t found = FindLastText(text, marker, caseInsensitive);
  if (found == npos) return {};
  return std::string(text.substr(found + marker.size()));
}

std::string SliceBetween(std::string_view text, std::string_view start, std::string_view end) {
  // Tested first, so this branch also takes the case of two empty markers.
  if (end.empty()) {
    const std::size_t found = FindText(text, start);
    return found == npos ? std::string() : std::string(text.substr(found + start.size()));
  }
  if (start.empty()) {
    const std::size_t found = FindText(text, end);
    return found == npos ? std::string() : std::string(text.substr(0, found));
  }
  const std::size_t found = FindText(text, start);
  if (found == npos) return {};
  // Searching only behind the start marker ignores earlier end markers: "a]b[c]" cut by "[" and
  // "]" gives "c".
  const std::string_view rest = text.substr(found + start.size());
  const std::size_t stop = FindText(rest, end);
  return stop == npos ? std::string() : std::string(rest.substr(0, stop));
}

}  // namespace pelgrane::text
