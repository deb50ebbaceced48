#include "text/regex_service.h"

#include <boost/regex.hpp>
#include <locale>
#include <new>
#include <stdexcept>

#include "text/regex_budget.h"

namespace pelgrane::text {

struct CompiledRegex::Impl {
  boost::regex regex;
};

CompiledRegex::CompiledRegex() = default;
CompiledRegex::~CompiledRegex() = default;
CompiledRegex::CompiledRegex(const CompiledRegex&) = default;
CompiledRegex& CompiledRegex::operator=(const CompiledRegex&) = default;

namespace {

using Iterator = detail::CountingIterator<char>;
using MatchIterator = boost::regex_iterator<Iterator>;

// Runs `onMatch` for every match, left to right, each found by a search of its own budget.
// False when a search was given up (work or memory bound, or a Boost error); the matches
// reported before stand.
template <class OnMatch>
bool ForEachMatch(const boost::regex& regex, std::string_view text, OnMatch onMatch) {
  detail::RegexBudget budget(text.size());
  const Iterator begin(text.data(), &budget);
  const Iterator end(text.data() + text.size(), &budget);
  try {
    for (MatchIterator it(begin, end, regex), last; it != last; budget.StartNextMatch(), ++it) onMatch(*it);
    return true;
  } catch (const detail::RegexBudgetExhausted&) {
  } catch (const std::runtime_error&) {  // boost::regex_error: complexity or stack bound
  } catch (const std::bad_alloc&) {
  }
  return false;
}

// The pattern as Boost must read it for the byte dialect:
//  - the second byte of a double-byte GBK character is escaped where Boost would read it as
//    syntax ("[", "\", "]", "^", "{", "|", "}"): a Chinese character always stands for itself;
//  - \<, \>, \` and \' are the characters themselves, as every backslash before a character
//    that is neither letter nor digit is (Boost would read word boundaries and text anchors);
//  - text quoted with \Q … \E is left as it is, since Boost takes it literally anyway.
std::string PreparePattern(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t pos = 0; pos < pattern.size(); ++pos) {
    const char c = pattern[pos];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' && pos + 1 < pattern.size() && static_cast<unsigned char>(pattern[pos + 1]) < 0x80) {
      const char next = pattern[pos + 1];
      if (next == 'Q') {
        const std::size_t quoteEnd = pattern.find("\\E", pos + 2);
        const std::size_t stop = quoteEnd == std::string_view::npos ? pattern.size() : quoteEnd + 2;
        out.append(pattern.substr(pos, stop - pos));
        pos = stop - 1;
        continue;
      }
      if (next == '<' || next == '>' || next == '`' || next == '\'') {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "\\x";
        out += kHex[static_cast<unsigned char>(next) >> 4];
        out += kHex[static_cast<unsigned char>(next) & 0x0F];
      } else {
        out += c;
        out += next;  // an escaped ASCII byte; before a lead byte the pair is handled below
      }
      ++pos;
      continue;
    }
    out += c;
    if (byte < 0x81 || byte > 0xFE || pos + 1 >= pattern.size()) continue;
    const char trail = pattern[pos + 1];
    const auto trailByte = static_cast<unsigned char>(trail);
    if (trailByte < 0x40 || trailByte > 0xFE || trailByte == 0x7F) continue;
    if (std::string_view("[\\]^{|}").find(trail) != std::string_view::npos) out += '\\';
    out += trail;
    ++pos;
  }
  return out;
}

std::string SubText(const boost::sub_match<Iterator>& sub) {
  if (!sub.matched) return std::string();
  return std::string(sub.first.base(), sub.second.base());
}

}  // namespace

CompiledRegex RegexCompile(std::string_view pattern, bool caseSensitive) {
  CompiledRegex compiled;
  compiled.pattern_ = std::string(pattern);
  boost::regex::flag_type flags = boost::regex::perl | boost::regex::mod_s;
  if (!caseSensitive) flags |= boost::regex::icase;
  try {
    auto impl = std::make_shared<CompiledRegex::Impl>();
    impl->regex.imbue(std::locale::classic());  // byte classes and case folding: ASCII only
    impl->regex.assign(PreparePattern(pattern), flags);
    compiled.impl_ = std::move(impl);
  } catch (const std::exception&) {
    compiled.impl_.reset();
  }
  return compiled;
}

std::vector<RegexMatch> RegexFindAll(const CompiledRegex& compiled, std::string_view text) {
  std::vector<RegexMatch> matches;
  if (!compiled.IsValid()) return matches;
  ForEachMatch(compiled.impl_->regex, text, [&](const boost::match_results<Iterator>& m) {
    RegexMatch match;
    match.position = static_cast<std::size_t>(m[0].first.base() - text.data());
    match.groups.reserve(m.size());
    for (std::size_t j = 0; j < m.size(); ++j) match.groups.push_back(SubText(m[j]));
    matches.push_back(std::move(match));
  });
  return matches;
}

std::string RegexReplaceAll(const CompiledRegex& compiled, std::string_view text, std::string_view replacement) {
  if (!compiled.IsValid()) return std::string(text);
  std::string result;
  const char* copiedUpTo = text.data();
  ForEachMatch(compiled.impl_->regex, text, [&](const boost::match_results<Iterator>& m) {
    result.append(copiedUpTo, m[0].first.base());
    result.append(replacement);
    copiedUpTo = m[0].second.base();
  });
  result.append(copiedUpTo, text.data() + text.size());
  return result;
}

}  // namespace pelgrane::text
