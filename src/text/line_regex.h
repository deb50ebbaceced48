#pragma once
// The line dialect of the regular-expression service: patterns run on characters (the GBK
// text is decoded first, a Chinese character is one character), "." matches anything but
// LF, and "\<", "\>" are literal angle brackets. See text/line_regex_syntax.h for the
// full syntax. Texts in and out are GBK; indexes i (match) and j (group) count from 1, and
// an index out of range gives empty text. Each object belongs to one thread.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::text {

namespace detail {
class LineEngine;
// Where one match or group lies: in characters of the decoded text while matching, in
// bytes of the GBK text once the match is kept.
struct LineSpan {
  std::size_t start = std::string_view::npos;  // npos: the group did not take part
  std::size_t length = 0;
};
using LineMatch = std::vector<LineSpan>;  // [0] the whole match, [1..n] its groups
struct LineText;
}  // namespace detail

// A compiled pattern that is executed on texts given later; keeps the matches of its last
// Execute.
class RegexPattern {
 public:
  RegexPattern();
  ~RegexPattern();
  RegexPattern(const RegexPattern&);
  RegexPattern& operator=(const RegexPattern&);
  RegexPattern(RegexPattern&&) noexcept;
  RegexPattern& operator=(RegexPattern&&) noexcept;

  // Drops the previous pattern and matches and compiles `pattern`. False when it does not
  // compile; the object then finds nothing.
  bool Create(std::string_view pattern, bool ignoreCase = true, bool multiLine = true, bool allMatches = true);
  // The pattern given to Create ("" before that).
  const std::string& Pattern() const { return pattern_; }
  // `text` with the matches (all of them, or the first without allMatches) replaced by the
  // literal `replacement`. Leaves the kept matches alone.
  std::string Replace(std::string_view text, std::string_view replacement) const;
  // Finds the matches in `text` and keeps them; returns their number. On a hostile text the
  // search may be given up: the matches found before are kept, and CutShort() says so.
  int Execute(std::string_view text);
  // True when the last Execute gave up before the end of its text.
  bool CutShort() const { return cutShort_; }
  int MatchCount() const { return static_cast<int>(matches_.size()); }
  std::string MatchText(int i) const;
  std::string GroupText(int i, int j) const;
  // Number of groups of the first match; 0 when there is none.
  int GroupCount() const;

 private:
  std::string pattern_;
  bool allMatches_ = true;
  bool cutShort_ = false;
  std::shared_ptr<const detail::LineEngine> engine_;
  std::vector<std::vector<std::string>> matches_;  // [match][0 = whole, 1..n groups]
};

// A pattern searched in one text, kept together with that text and its matches so that a
// later Replace works on the same text.
class RegexSearch {
 public:
  RegexSearch();
  ~RegexSearch();
  RegexSearch(const RegexSearch&);
  RegexSearch& operator=(const RegexSearch&);
  RegexSearch(RegexSearch&&) noexcept;
  RegexSearch& operator=(RegexSearch&&) noexcept;

  // Compiles `pattern` (letter case ignored unless caseSensitive), finds its matches in
  // `text` and keeps both. True when the search could be carried out, whether or not
  // anything matched; false for an invalid pattern or a search given up on a hostile text,
  // which keeps the matches found before it.
  bool Search(std::string_view pattern, std::string_view text, bool caseSensitive = false, bool multiLine = true,
              bool allMatches = true);
  const std::string& Pattern() const { return pattern_; }
  // The kept text with the kept matches replaced by the literal `replacement`.
  std::string Replace(std::string_view replacement) const;
  int MatchCount() const { return static_cast<int>(matches_.size()); }
  // When `position` is given it receives the byte offset (from 0) of the match or group in
  // the kept GBK text; npos when there is no such match or the group did not take part.
  std::string MatchText(int i, std::size_t* position = nullptr) const;
  std::string GroupText(int i, int j, std::size_t* position = nullptr) const;
  int GroupCount() const;

 private:
  std::string SpanText(const detail::LineSpan* span, std::size_t* position) const;

  std::string pattern_;
  std::shared_ptr<const detail::LineText> text_;
  std::vector<detail::LineMatch> matches_;
};

}  // namespace pelgrane::text
