// Both regular-expression dialects on page text. Input: pattern, page bytes, replacement.
// A hostile pattern or page may give no matches, never a crash or an unbounded search.
#include <cstdint>

#include "fuzz_support.h"
#include "text/charset.h"
#include "text/line_regex.h"
#include "text/regex_service.h"

using namespace pelgrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitParts(data, size, 3);
  const std::string& pattern = parts[0];
  const std::string page = text::DecodePageText(parts[1]);
  const std::string& replacement = parts[2];

  // Byte dialect: every match is where it says it is.
  for (bool caseSensitive : {false, true}) {
    const text::CompiledRegex compiled = text::RegexCompile(pattern, caseSensitive);
    for (const text::RegexMatch& match : text::RegexFindAll(compiled, page)) {
      const std::string whole = match.Text();
      fuzz::Check(match.position <= page.size() && page.compare(match.position, whole.size(), whole) == 0,
                  "byte-dialect match is not at its position");
    }
    (void)text::RegexReplaceAll(compiled, page, replacement);
  }

  // Line dialect, both through a kept search and a compiled pattern.
  text::RegexSearch search;
  if (search.Search(pattern, page)) {
    for (int i = 1; i <= search.MatchCount(); ++i) {
      std::size_t position = 0;
      const std::string match = search.MatchText(i, &position);
      fuzz::Check(
          position != std::string::npos && position <= page.size() && page.compare(position, match.size(), match) == 0,
          "line-dialect match is not at its position");
      for (int j = 0; j <= search.GroupCount() + 1; ++j) (void)search.GroupText(i, j);
    }
    (void)search.Replace(replacement);
  }
  // A compiled pattern may skip its scan when a literal every match needs is missing from the
  // page; whenever the kept search finished, both must find the same matches and replace alike.
  for (bool caseSensitive : {false, true}) {
    text::RegexPattern all;
    text::RegexSearch reference;
    if (!all.Create(pattern, !caseSensitive) || !reference.Search(pattern, page, caseSensitive)) continue;
    const int count = all.Execute(page);
    fuzz::Check(count == reference.MatchCount(), "a compiled pattern and a search found different counts");
    for (int i = 1; i <= count && i <= reference.MatchCount(); ++i)
      fuzz::Check(all.MatchText(i) == reference.MatchText(i),
                  "a compiled pattern and a search found different matches");
    fuzz::Check(all.Replace(page, replacement) == reference.Replace(replacement),
                "a compiled pattern and a search replaced differently");
  }

  text::RegexPattern compiled;
  if (compiled.Create(pattern, true, true, false)) {
    const int count = compiled.Execute(page);
    fuzz::Check(count <= 1, "a first-match-only pattern found more than one");
    (void)compiled.MatchText(1);
    (void)compiled.GroupText(1, 1);
    (void)compiled.Replace(page, replacement);
  }
  return 0;
}
