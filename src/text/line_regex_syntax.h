#pragma once
// Internal to the line dialect: rewrites a line-dialect pattern into Boost.Regex Perl
// syntax with the same meaning, so that Boost can run it on UTF-32 text.
//
// The line dialect is the ECMAScript family as the program's line-dialect patterns expect it:
//  - "." is any character but LF (CR included);
//  - "\" before a character that is not a letter or digit is that character itself, so
//    "\<" and "\>" are angle brackets (Boost reads them as word boundaries), and an
//    unknown letter escape is the letter;
//  - "\d", "\s", "\w" (and their negations, and "\b") are the ASCII classes; Boost's wide
//    classes would also take full-width digits, the ideographic space U+3000 and every
//    Chinese character;
//  - ignoring letter case folds letters as the C locale does (ASCII), as in the byte dialect;
//  - with multi-line anchors "^" and "$" match next to LF, otherwise only at the ends;
//  - "{" that does not start a counted repetition and a lone "]" or "}" are literal;
//  - groups "(?:", "(?=", "(?!" and back-references "\1" as in ECMAScript.
// Constructs ECMAScript rejects (a quantifier after a quantifier, "(?<", a trailing "\",
// an unclosed set, a reversed range) make the pattern invalid.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::text::detail {

std::optional<std::u32string> TranslateLinePattern(std::u32string_view pattern, bool multiLine);

// A translated pattern with the runs of literal characters that every match contains
// somewhere, letters as the pattern writes them. Runs are taken only
// where nothing can make them optional: outside alternatives, lookaheads and repeated
// groups, and a character followed by a quantifier ends its run without being part of it.
struct LineTranslation {
  std::u32string pattern;
  std::vector<std::u32string> requiredRuns;
};
std::optional<LineTranslation> TranslateLinePatternWithRuns(std::u32string_view pattern, bool multiLine);

}  // namespace pelgrane::text::detail
