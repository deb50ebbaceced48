#include "text/line_regex.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <cwchar>
#include <locale>
#include <new>
#include <optional>
#include <stdexcept>

#include "platform/thread_exit.h"
#include "text/charset.h"
#include "text/line_regex_syntax.h"
#include "text/regex_budget.h"
#include "text/utf32_regex_traits.h"

namespace pelgrane::text {
namespace detail {

// Whole code points, the same on every system whatever the width of wchar_t.
using Utf32Regex = boost::basic_regex<char32_t, Utf32RegexTraits>;

// Length of the GBK character at `pos`, split the way GbkToUtf32 decodes: a lead byte
// 0x81–0xFE with a trail byte 0x40–0xFE (not 0x7F) is one character, any other byte is one.
std::size_t CharacterLength(const std::string& gbk, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(gbk[pos]);
  if (lead >= 0x81 && lead <= 0xFE && pos + 1 < gbk.size()) {
    const auto trail = static_cast<unsigned char>(gbk[pos + 1]);
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  }
  return 1;
}

// Every kCheckpointStep-th character's byte offset is kept, so that turning a character index
// into a byte offset walks at most that many characters instead of the text from its start.
constexpr std::size_t kCheckpointStep = 32;

// The number of characters of `gbk`; fills `checkpoints` with the byte offsets of characters
// 0, kCheckpointStep, 2 × kCheckpointStep, ...
std::size_t WalkCharacters(const std::string& gbk, std::vector<std::size_t>& checkpoints) {
  checkpoints.clear();
  checkpoints.reserve(gbk.size() / kCheckpointStep + 1);
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < gbk.size(); pos += CharacterLength(gbk, pos), ++count) {
    if (count % kCheckpointStep == 0) checkpoints.push_back(pos);
  }
  return count;
}

// A GBK text decoded for matching. Matches are cut out of (and spliced into) the GBK bytes
// themselves, so text outside the matches comes back byte for byte.
struct LineText {
  std::string gbk;
  std::u32string decoded;

  std::vector<std::size_t> checkpoints;  // byte offsets of every kCheckpointStep-th character of gbk
  bool reencoded = false;                // gbk is not the text given

  explicit LineText(std::string_view text) : gbk(text), decoded(GbkToUtf32(gbk)) {
    // Should the decoder ever split the bytes differently, work on its re-encoded form.
    if (WalkCharacters(gbk, checkpoints) != decoded.size()) {
      gbk = Utf32ToGbk(decoded);
      reencoded = true;
      WalkCharacters(gbk, checkpoints);
    }
  }

  // Turns the character spans found in `decoded` into byte spans of `gbk`, in one walk that
  // starts at the nearest checkpoint before each span.
  void ToByteSpans(std::vector<LineMatch>& matches) const {
    std::vector<std::pair<std::size_t, std::size_t*>> marks;  // character index, field to set
    for (LineMatch& match : matches) {
      for (LineSpan& span : match) {
        if (span.start == std::string_view::npos) continue;
        span.length += span.start;  // the end, until the walk below turns both into bytes
        marks.emplace_back(span.start, &span.start);
        marks.emplace_back(span.length, &span.length);
      }
    }
    std::sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t character = 0;
    std::size_t byte = 0;
    for (const auto& [index, field] : marks) {
      const std::size_t nearest = index / kCheckpointStep;
      if (nearest < checkpoints.size() && nearest * kCheckpointStep > character) {
        character = nearest * kCheckpointStep;
        byte = checkpoints[nearest];
      }
      for (; character < index && byte < gbk.size(); ++character) byte += CharacterLength(gbk, byte);
      *field = byte;
    }
    for (LineMatch& match : matches) {
      for (LineSpan& span : match) {
        if (span.start != std::string_view::npos) span.length -= span.start;
      }
    }
  }

  std::string Cut(const LineSpan& span) const {
    if (span.start == std::string_view::npos) return std::string();
    return gbk.substr(span.start, span.length);
  }

  // The text with the whole-match byte span of every match replaced by `replacement`.
  std::string Splice(const std::vector<LineMatch>& matches, std::string_view replacement) const {
    std::string result;
    std::size_t copied = 0;
    for (const LineMatch& m : matches) {
      result.append(gbk, copied, m[0].start - copied);
      result.append(replacement);
      copied = m[0].start + m[0].length;
    }
    result.append(gbk, copied);
    return result;
  }
};

// The text decoded for matching, reusing one of this thread's last decoded texts when `text`
// has the same bytes: the stages run many patterns by turns over the item page, the category
// data and the description, and decoding them anew for each pattern cost more than the
// matching. Texts above the size bound are not kept, so a huge page does not stay in memory.
std::shared_ptr<const LineText> DecodeForMatching(std::string_view text) {
  constexpr std::size_t kKeptSizeBound = 4 * 1024 * 1024;
  constexpr std::size_t kKept = 4;
  struct KeptTexts {
    std::shared_ptr<const LineText> texts[kKept];  // most recently used first
  };
  std::shared_ptr<const LineText>* kept = platform::ThreadOwned<KeptTexts>().texts;
  for (std::size_t i = 0; i < kKept; ++i) {
    const std::shared_ptr<const LineText>& entry = kept[i];
    if (entry && !entry->reencoded && entry->gbk.size() == text.size() &&
        std::equal(text.begin(), text.end(), entry->gbk.begin())) {
      std::rotate(kept, kept + i, kept + i + 1);
      return kept[0];
    }
  }
  auto decoded = std::make_shared<const LineText>(text);
  if (text.size() <= kKeptSizeBound) {
    std::rotate(kept, kept + kKept - 1, kept + kKept);
    kept[0] = decoded;
  }
  return decoded;
}

// The first `c` among `count` code points: the C library's vectorised wmemchr where wchar_t
// holds a code point, a plain scan where it is 16 bits wide.
const char32_t* FindCodePoint(const char32_t* text, std::size_t count, char32_t c) {
  if constexpr (sizeof(wchar_t) == sizeof(char32_t)) {
    return reinterpret_cast<const char32_t*>(
        std::wmemchr(reinterpret_cast<const wchar_t*>(text), static_cast<wchar_t>(c), count));
  } else {
    return std::char_traits<char32_t>::find(text, count, c);
  }
}

char32_t FoldAsciiLetter(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

// Whether `text` holds `run` (already folded) with ASCII letters folded, the only folding the
// classic locale does. The search jumps with FindCodePoint to the run's least common-looking
// character that folding leaves alone (the highest code point that is not a letter).
bool ContainsFolded(const std::u32string& text, const std::u32string& run) {
  if (run.size() > text.size()) return false;
  std::size_t anchor = run.size();
  for (std::size_t i = 0; i < run.size(); ++i) {
    const bool letter = run[i] >= U'a' && run[i] <= U'z';
    if (!letter && (anchor == run.size() || run[i] > run[anchor])) anchor = i;
  }
  const auto matchesAt = [&](std::size_t start) {
    for (std::size_t j = 0; j < run.size(); ++j) {
      if (FoldAsciiLetter(text[start + j]) != run[j]) return false;
    }
    return true;
  };
  const std::size_t starts = text.size() - run.size() + 1;
  if (anchor == run.size()) {  // letters only
    for (std::size_t start = 0; start < starts; ++start) {
      if (matchesAt(start)) return true;
    }
    return false;
  }
  const char32_t* base = text.data();
  const char32_t wanted = run[anchor];
  for (std::size_t at = anchor; at < starts + anchor;) {
    const char32_t* found = FindCodePoint(base + at, starts + anchor - at, wanted);
    if (found == nullptr) return false;
    at = static_cast<std::size_t>(found - base);
    if (matchesAt(at - anchor)) return true;
    ++at;
  }
  return false;
}

struct FoundMatches {
  std::vector<LineMatch> matches;
  bool complete = true;  // false: a search was given up before the end of the text
};

class LineEngine {
 public:
  LineEngine(Utf32Regex regex, std::vector<std::u32string> requiredRuns)
      : regex_(std::move(regex)), requiredRuns_(std::move(requiredRuns)) {}

  static std::shared_ptr<const LineEngine> Compile(std::string_view pattern, bool ignoreCase, bool multiLine) {
    std::optional<LineTranslation> translated = TranslateLinePatternWithRuns(GbkToUtf32(pattern), multiLine);
    if (!translated) return nullptr;
    boost::regex::flag_type flags = boost::regex::perl;
    if (ignoreCase) flags |= boost::regex::icase;
    try {
      // The traits fold letter case and read classes as the classic locale does, whatever the
      // process's global locale is.
      Utf32Regex regex;
      regex.assign(translated->pattern, flags);
      // The longest runs say the most; looking for a few is enough.
      constexpr std::size_t kRunsChecked = 3;
      std::vector<std::u32string>& runs = translated->requiredRuns;
      for (std::u32string& run : runs) std::transform(run.begin(), run.end(), run.begin(), FoldAsciiLetter);
      std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
      if (runs.size() > kRunsChecked) runs.resize(kRunsChecked);
      return std::make_shared<const LineEngine>(std::move(regex), std::move(runs));
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  // True when a literal run every match needs is missing from `text`: a search there finds
  // nothing, so it is skipped, at memchr speed instead of a regex scan. (Letter case is
  // folded even for a case-sensitive pattern: a looser check only skips less.) Only for
  // callers to whom "nothing found" and "search given up" mean the same.
  bool CannotMatch(const std::u32string& text) const {
    for (const std::u32string& run : requiredRuns_) {
      if (!ContainsFolded(text, run)) return true;
    }
    return false;
  }

  // The matches in `text`, left to right (only the first without allMatches), each found by
  // a search of its own budget. When a search is given up (work or memory bound, or a Boost
  // error) the matches found before it are kept and `complete` is false.
  // Spans are in characters of `text`.
  FoundMatches FindAll(const std::u32string& text, bool allMatches) const {
    using Iterator = CountingIterator<char32_t>;
    RegexBudget budget(text.size());
    const Iterator begin(text.data(), &budget);
    const Iterator end(text.data() + text.size(), &budget);
    FoundMatches found;
    try {
      for (boost::regex_iterator<Iterator, char32_t, Utf32RegexTraits> it(begin, end, regex_), last; it != last;
           budget.StartNextMatch(), ++it) {
        LineMatch match(it->size());
        for (std::size_t j = 0; j < it->size(); ++j) {
          const auto& sub = (*it)[static_cast<int>(j)];
          if (!sub.matched) continue;
          match[j].start = static_cast<std::size_t>(sub.first - begin);
          match[j].length = static_cast<std::size_t>(sub.second - sub.first);
        }
        found.matches.push_back(std::move(match));
        if (!allMatches) break;
      }
      return found;
    } catch (const RegexBudgetExhausted&) {
    } catch (const std::runtime_error&) {  // boost::regex_error: complexity or stack bound
    } catch (const std::bad_alloc&) {
    }
    found.complete = false;
    return found;
  }

 private:
  Utf32Regex regex_;
  std::vector<std::u32string> requiredRuns_;
};

}  // namespace detail

namespace {

const detail::LineSpan* FindSpan(const std::vector<detail::LineMatch>& matches, int i, int j) {
  if (i < 1 || static_cast<std::size_t>(i) > matches.size()) return nullptr;
  const detail::LineMatch& match = matches[static_cast<std::size_t>(i) - 1];
  if (j < 0 || static_cast<std::size_t>(j) >= match.size()) return nullptr;
  return &match[static_cast<std::size_t>(j)];
}

}  // namespace

// ---- RegexPattern ----

RegexPattern::RegexPattern() = default;
RegexPattern::~RegexPattern() = default;
RegexPattern::RegexPattern(const RegexPattern&) = default;
RegexPattern& RegexPattern::operator=(const RegexPattern&) = default;
RegexPattern::RegexPattern(RegexPattern&&) noexcept = default;
RegexPattern& RegexPattern::operator=(RegexPattern&&) noexcept = default;

bool RegexPattern::Create(std::string_view pattern, bool ignoreCase, bool multiLine, bool allMatches) {
  matches_.clear();
  cutShort_ = false;
  pattern_ = std::string(pattern);
  allMatches_ = allMatches;
  engine_ = detail::LineEngine::Compile(pattern, ignoreCase, multiLine);
  return engine_ != nullptr;
}

std::string RegexPattern::Replace(std::string_view text, std::string_view replacement) const {
  if (!engine_) return std::string(text);
  const auto decoded = detail::DecodeForMatching(text);
  const detail::LineText& line = *decoded;
  // No match gives the decoded bytes, the same unless the text had to be re-encoded; a
  // given-up search replaces the matches found before it.
  if (!line.reencoded && engine_->CannotMatch(line.decoded)) return std::string(text);
  detail::FoundMatches found = engine_->FindAll(line.decoded, allMatches_);
  line.ToByteSpans(found.matches);
  return line.Splice(found.matches, replacement);
}

int RegexPattern::Execute(std::string_view text) {
  matches_.clear();
  cutShort_ = false;
  if (!engine_) return 0;
  const auto decoded = detail::DecodeForMatching(text);
  const detail::LineText& line = *decoded;
  if (engine_->CannotMatch(line.decoded)) return 0;
  detail::FoundMatches found = engine_->FindAll(line.decoded, allMatches_);
  cutShort_ = !found.complete;
  line.ToByteSpans(found.matches);
  matches_.reserve(found.matches.size());
  for (const detail::LineMatch& m : found.matches) {
    std::vector<std::string> texts;
    texts.reserve(m.size());
    for (const detail::LineSpan& span : m) texts.push_back(line.Cut(span));
    matches_.push_back(std::move(texts));
  }
  return MatchCount();
}

std::string RegexPattern::MatchText(int i) const {
  if (i < 1 || static_cast<std::size_t>(i) > matches_.size()) return std::string();
  return matches_[static_cast<std::size_t>(i) - 1].front();
}

std::string RegexPattern::GroupText(int i, int j) const {
  if (i < 1 || static_cast<std::size_t>(i) > matches_.size()) return std::string();
  const auto& texts = matches_[static_cast<std::size_t>(i) - 1];
  if (j < 1 || static_cast<std::size_t>(j) >= texts.size()) return std::string();
  return texts[static_cast<std::size_t>(j)];
}

int RegexPattern::GroupCount() const { return matches_.empty() ? 0 : static_cast<int>(matches_.front().size()) - 1; }

// ---- RegexSearch ----

RegexSearch::RegexSearch() = default;
RegexSearch::~RegexSearch() = default;
RegexSearch::RegexSearch(const RegexSearch&) = default;
RegexSearch& RegexSearch::operator=(const RegexSearch&) = default;
RegexSearch::RegexSearch(RegexSearch&&) noexcept = default;
RegexSearch& RegexSearch::operator=(RegexSearch&&) noexcept = default;

bool RegexSearch::Search(std::string_view pattern, std::string_view text, bool caseSensitive, bool multiLine,
                         bool allMatches) {
  pattern_ = std::string(pattern);
  matches_.clear();
  text_ = detail::DecodeForMatching(text);
  const auto engine = detail::LineEngine::Compile(pattern, !caseSensitive, multiLine);
  if (!engine) return false;
  // No skipping by required runs here: a search given up on a hostile text reports false
  // (and keeps the matches found before it).
  detail::FoundMatches found = engine->FindAll(text_->decoded, allMatches);
  text_->ToByteSpans(found.matches);
  matches_ = std::move(found.matches);
  return found.complete;
}

std::string RegexSearch::Replace(std::string_view replacement) const {
  if (!text_) return std::string();
  return text_->Splice(matches_, replacement);
}

std::string RegexSearch::SpanText(const detail::LineSpan* span, std::size_t* position) const {
  const bool found = span != nullptr && span->start != std::string_view::npos;
  if (position) *position = found ? span->start : std::string_view::npos;
  return found ? text_->Cut(*span) : std::string();
}

std::string RegexSearch::MatchText(int i, std::size_t* position) const {
  return SpanText(FindSpan(matches_, i, 0), position);
}

std::string RegexSearch::GroupText(int i, int j, std::size_t* position) const {
  return SpanText(j < 1 ? nullptr : FindSpan(matches_, i, j), position);
}

int RegexSearch::GroupCount() const { return matches_.empty() ? 0 : static_cast<int>(matches_.front().size()) - 1; }

}  // namespace pelgrane::text
