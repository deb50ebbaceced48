#pragma once
// The regular-expression service. Two dialects, because several of the program's patterns
// give different results in the other one:
//  - the byte dialect (this header): Boost.Regex Perl syntax on the GBK bytes, "." also
//    matching CR and LF, so a Chinese character is two bytes to the pattern;
//  - the line dialect (text/line_regex.h): RegexPattern and RegexSearch, on characters,
//    "." stopping at LF.
// Neither dialect reports errors: an invalid pattern yields no matches. Matches are found one
// at a time, each search under its own work and memory bound; a search that exceeds it on a
// hostile page ends the find-all, and the matches found before it are kept (and replaced).
// Replacement texts are always literal.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_regex.h"

namespace pelgrane::text {

// One match: the whole matched text, its groups and where it was found.
struct RegexMatch {
  std::size_t position = 0;         // byte offset of the match in the searched text
  std::vector<std::string> groups;  // [0] the whole match, [1..n] groups by opening parenthesis

  // Text of group j (0 = the whole match). A group that did not take part, or that the
  // pattern does not have, gives empty text.
  std::string Group(std::size_t j) const { return j < groups.size() ? groups[j] : std::string(); }
  std::string Text() const { return Group(0); }
};

// A compiled byte-dialect pattern; cheap to copy, safe to share between threads.
class CompiledRegex {
 public:
  CompiledRegex();
  ~CompiledRegex();
  CompiledRegex(const CompiledRegex&);
  CompiledRegex& operator=(const CompiledRegex&);

  bool IsValid() const { return impl_ != nullptr; }
  const std::string& Pattern() const { return pattern_; }

  struct Impl;

 private:
  friend CompiledRegex RegexCompile(std::string_view, bool);
  friend std::vector<RegexMatch> RegexFindAll(const CompiledRegex&, std::string_view);
  friend std::string RegexReplaceAll(const CompiledRegex&, std::string_view, std::string_view);

  std::string pattern_;
  std::shared_ptr<const Impl> impl_;
};

// Compiles a GBK pattern. Letter case is ignored unless caseSensitive. A Chinese character
// in the pattern stands for itself even when its second byte is "|", "\" or "[". An invalid
// pattern gives an object that is not IsValid() and matches nothing.
CompiledRegex RegexCompile(std::string_view pattern, bool caseSensitive = false);

// All non-overlapping matches, left to right; those found before a search was given up.
std::vector<RegexMatch> RegexFindAll(const CompiledRegex& compiled, std::string_view text);

// The text with every match replaced by `replacement`, taken literally ("$1" and "\" stay
// as typed). Only the matches found before a search was given up are replaced; the rest of
// the text comes back unchanged.
std::string RegexReplaceAll(const CompiledRegex& compiled, std::string_view text, std::string_view replacement);

}  // namespace pelgrane::text
