#include "text/all_texts_between.h"

#include "text/line_regex.h"

namespace pelgrane::text {

namespace {

// The three quantifier characters are all below 0x40, so none of them can be the second byte
// of a GBK character and a byte-wise walk is safe.
std::string EscapeQuantifiers(std::string_view marker) {
  std::string escaped;
  escaped.reserve(marker.size());
  for (const char c : marker) {
    if (c == '?' || c == '*' || c == '+') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::vector<std::string> AllTextsBetween(std::string_view text, std::string_view start, std::string_view end,
                                         bool* complete) {
  RegexSearch search;
  std::vector<std::string> texts;
  const bool searched = search.Search(EscapeQuantifiers(start) + "(.*?)" + EscapeQuantifiers(end), text);
  if (complete != nullptr) *complete = searched;
  for (int i = 1; i <= search.MatchCount(); ++i) texts.push_back(search.GroupText(i, 1));
  return texts;
}

}  // namespace pelgrane::text
