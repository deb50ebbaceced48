/*
 * Compiles patterns on first use and finds them again by their text; page-built ones share a
 * single scratch object.
 */
#include "item/worker_regexes.h"

namespace pelgrane::item {

text::RegexPattern& WorkerRegexes::Fixed(std::string_view pattern) {
  auto found = fixed_.find(pattern);
  if (found == fixed_.end()) {
    // A std::map never moves its nodes, so references handed out earlier survive later insertions.
    found = fixed_.emplace(std::string(pattern), text::RegexPattern()).first;
    found->second.Create(pattern);
    ++fixedCount_;
  }
  return found->second;
}

text::RegexPattern& WorkerRegexes::Built(std::string_view pattern) {
  // Overwrites the previous built pattern, so finish with its matches first.
  scratch_.Create(pattern);
  return scratch_;
}

const text::CompiledRegex& WorkerRegexes::FixedBytes(std::string_view pattern) {
  auto found = fixedBytes_.find(pattern);
  if (found == fixedBytes_.end()) {
    found = fixedBytes_.emplace(std::string(pattern), text::RegexCompile(pattern)).first;
    ++fixedCount_;
  }
  return found->second;
}

}  // namespace pelgrane::item
