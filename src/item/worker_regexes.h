#pragma once
// The regular-expression objects of one worker thread. Fixed patterns are compiled the first
// time the worker uses them and kept for all its items; patterns that carry values from a page
// are compiled afresh into one scratch object, as each holds different text. Owned by the
// worker, reached through ItemContext, never shared between threads.
#include <map>
#include <string>
#include <string_view>

#include "text/line_regex.h"
#include "text/regex_service.h"

namespace pelgrane::item {

class WorkerRegexes {
 public:
  // A line-dialect pattern that never changes (letter case ignored, multi-line, all matches).
  // The reference stays valid for the worker's life; its matches are those of its last Execute.
  text::RegexPattern& Fixed(std::string_view pattern);

  // A line-dialect pattern built from page values; a pattern the page made invalid finds nothing.
  // The reference is valid until the next call of Built.
  text::RegexPattern& Built(std::string_view pattern);

  // A byte-dialect pattern that never changes (letter case ignored).
  const text::CompiledRegex& FixedBytes(std::string_view pattern);

  // How many fixed patterns this worker has compiled so far (each counts once).
  int FixedCount() const { return fixedCount_; }

 private:
  std::map<std::string, text::RegexPattern, std::less<>> fixed_;
  std::map<std::string, text::CompiledRegex, std::less<>> fixedBytes_;
  text::RegexPattern scratch_;
  int fixedCount_ = 0;
};

}  // namespace pelgrane::item
