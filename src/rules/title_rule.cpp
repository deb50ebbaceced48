/*
 * Converts titles between their quoted and readable forms, and edits and shortens the readable
 * one.
 */
#include "rules/title_rule.h"

#include "text/gbk_search.h"

namespace pelgrane::rules {

std::string ReadableTitle(std::string_view recordTitle) {
  std::string out;
  out.reserve(recordTitle.size());
  std::size_t i = 0;
  while (i < recordTitle.size()) {
    if (recordTitle[i] != '"') {
      out += recordTitle[i++];
      continue;
    }
    std::size_t run = 0;
    while (i < recordTitle.size() && recordTitle[i] == '"') {
      ++run;
      ++i;
    }
    // Runs of 1 or 2 quotes give one, 3 or 4 give two, so an undoubled quote is not lost.
    out.append((run + 1) / 2, '"');
  }
  return out;
}

std::string RecordTitle(std::string_view readableTitle) {
  std::string out;
  out.reserve(readableTitle.size() + 4);
  for (char c : readableTitle) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

std::string ReplaceAndFrame(std::string_view title, const TitleRule& rule) {
  std::string out(title);
  // Each replacement sees the result of those before it: "a=>b" then "b=>c" turns "a" into "c".
  // The prefix and suffix are added later and stay untouched.
  for (const auto& [from, to] : rule.replacements) out = text::ReplaceText(out, from, to);
  return rule.prefix + out + rule.suffix;
}

std::string_view CutToGbkBytes(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = text::GbkCharLength(text, end);
    // With double-byte characters and a limit of 5, the cut falls at 4.
    if (end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

}  // namespace pelgrane::rules
