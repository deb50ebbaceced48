/*
 * Rewrites a pattern of the line dialect into the syntax Boost reads, in one left-to-right walk,
 * and gathers literal runs that a match has to contain. The capturing groups are counted first;
 * then one construct at a time is read and its Boost form appended to the output. A record of the
 * last construct decides whether a quantifier may follow, and a stack with one frame per open
 * group collects the runs. A rejected construct gives no value, but some malformed patterns, such
 * as an unclosed group, are passed on, so the caller must still expect Boost to refuse the result.
 */
#include "text/line_regex_syntax.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace pelgrane::text::detail {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Both ends are included.
struct Range {
  char32_t low;
  char32_t high;
};
using Ranges = std::vector<Range>;

// The ASCII classes of the line dialect, as sorted, disjoint ranges.
const Ranges kDigit = {{U'0', U'9'}};
const Ranges kSpace = {{U'\t', U'\r'}, {U' ', U' '}};  // tab, LF, VT, FF, CR, blank
const Ranges kWord = {{U'0', U'9'}, {U'A', U'Z'}, {U'_', U'_'}, {U'a', U'z'}};

// Needs sorted, disjoint ranges, since `next` only moves forward: the digits 0x30-0x39 give 0-0x2F
// and 0x3A-0x10FFFF.
Ranges Complement(const Ranges& ranges) {
  Ranges out;
  char32_t next = 0;
  for (const Range& r : ranges) {
    if (r.low > next) out.push_back({next, r.low - 1});
    next = r.high + 1;
  }
  if (next <= kMaxCodePoint) out.push_back({next, kMaxCodePoint});
  return out;
}

std::u32string ToU32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

bool IsAsciiAlnum(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// The -1 also covers the NUL that At gives past the end, so a cut-off escape counts as incomplete.
int HexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

// One code point written so that Boost reads it as itself, inside or outside a set.
std::u32string CodePoint(char32_t c) {
  // ASCII punctuation and control characters go out as hex, so none can act as syntax: "." becomes
  // \x{2E}.
  if (IsAsciiAlnum(c) || (c >= 0x80 && c <= kMaxCodePoint)) return std::u32string(1, static_cast<char32_t>(c));
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(c));
  return std::u32string(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::u32string SetBody(const Ranges& ranges) {
  std::u32string out;
  for (const Range& r : ranges) {
    out += CodePoint(r.low);
    // A dash that is itself a member is written \x{2D}, so a bare "-" here can only mean a range.
    if (r.high != r.low) out += U'-' + CodePoint(r.high);
  }
  return out;
}

std::u32string Set(const Ranges& ranges, bool negated) {
  // "[]" matches nothing, hence a lookahead that always fails; "[^]" matches any character, LF
  // included.
  if (ranges.empty()) return negated ? U"[\\x{0}-\\x{10FFFF}]" : U"(?!)";
  return (negated ? U"[^" : U"[") + SetBody(ranges) + U"]";
}

// These three strings are built from kWord and from each other at start-up, so their order of
// definition matters.
const std::u32string kWordSet = Set(kWord, false);
// Spelled out with lookarounds so that "word" means exactly the ASCII set kWord: between "a" and a
// Chinese character there is a boundary.
const std::u32string kWordBoundary =
    U"(?:(?<=" + kWordSet + U")(?!" + kWordSet + U")|(?<!" + kWordSet + U")(?=" + kWordSet + U"))";
const std::u32string kNotWordBoundary =
    U"(?:(?<=" + kWordSet + U")(?=" + kWordSet + U")|(?<!" + kWordSet + U")(?!" + kWordSet + U"))";

class Translator {
 public:
  // Keeps only a view, so the pattern must outlive the translator. Run consumes the state and is
  // meant for one call.
  Translator(std::u32string_view pattern, bool multiLine) : p_(pattern), multiLine_(multiLine) {}

  std::optional<LineTranslation> Run() {
    // Counted before the walk because a back-reference may stand ahead of the group it names.
    groupCount_ = CountGroups();
    while (pos_ < p_.size()) {
      if (!Step()) return std::nullopt;
    }
    // A group that ends the pattern, as in "(abc)", has no following Step to hand over its runs.
    FlushClosedGroup();
    EndRun();
    LineTranslation translation{out_, {}};
    // Runs are claimed only when all groups were closed and there is no "|" at the top level.
    if (frames_.size() == 1 && !frames_.front().alternatives)
      translation.requiredRuns = std::move(frames_.front().runs);
    return translation;
  }

 private:
  enum class Last { Nothing, Atom, Assertion, Quantifier };

  // NUL past the end lets callers look ahead without a size check, as it equals none of the
  // characters they test for.
  char32_t At(std::size_t i) const { return i < p_.size() ? p_[i] : U'\0'; }

  // Capturing groups, for telling a back-reference from an octal escape.
  int CountGroups() const {
    // Must see escapes and sets as the main walk does: "\(" and "[(]" open no group, and the first
    // unescaped "]" closes a set, even directly after "[".
    int count = 0;
    bool inSet = false;
    for (std::size_t i = 0; i < p_.size(); ++i) {
      const char32_t c = p_[i];
      if (c == U'\\')
        ++i;
      else if (inSet)
        inSet = c != U']';
      else if (c == U'[')
        inSet = true;
      else if (c == U'(' && At(i + 1) != U'?')
        ++count;
    }
    return count;
  }

  // ---- required literal runs ----
  struct Frame {
    std::vector<std::u32string> runs;  // finished runs every match of this group contains
    std::u32string run;                // the run being read
    bool alternatives = false;         // a "|" at this level: no run of it is required
    bool lookahead = false;            // "(?=" or "(?!": nothing in it is consumed text
  };

  // Called before anything that is not a plain character, so a run holds only characters that
  // stand side by side in the match.
  void EndRun() {
    Frame& frame = frames_.back();
    if (!frame.run.empty()) frame.runs.push_back(std::move(frame.run));
    frame.run.clear();
    lastWasLiteral_ = false;
  }

  // A closed group's runs join its parent's once it is known not to be repeated.
  void FlushClosedGroup() {
    // The runs stay separate entries: "ab(cd)ef" gives "ab", "cd" and "ef", not one joined run.
    for (std::u32string& run : closedGroupRuns_) frames_.back().runs.push_back(std::move(run));
    closedGroupRuns_.clear();
  }

  // A character that stands for itself.
  void Literal(char32_t c) {
    out_ += CodePoint(c);
    last_ = Last::Atom;
    frames_.back().run += c;
    lastWasLiteral_ = true;
  }

  void Atom(const std::u32string& text) {
    EndRun();
    out_ += text;
    last_ = Last::Atom;
  }

  void Assertion(const std::u32string& text) {
    EndRun();
    out_ += text;
    last_ = Last::Assertion;
  }

  bool Step() {
    const char32_t c = p_[pos_++];
    // Decided before the switch, because a closed group's runs may be handed on only if no
    // quantifier follows. The hand-over must also come before "(" pushes a new frame, or the runs
    // would land in the wrong group.
    const bool quantifier =
        c == U'*' || c == U'+' || c == U'?' || (c == U'{' && CountedRepetitionLength(pos_ - 1) != 0);
    if (!quantifier) FlushClosedGroup();
    switch (c) {
      case U'\\':
        return Escape();
      case U'[':
        return CharacterSet();
      case U'.':
        Atom(U"[^\\n]");
        return true;
      case U'^':
        // "Not preceded by a character other than LF" holds at the start of the text and right
        // after each LF. Without multiLine the escapes stand for the very start and end of the
        // text, so "$" does not match before a final LF.
        Assertion(multiLine_ ? U"(?<![^\\n])" : U"\\`");
        return true;
      case U'$':
        Assertion(multiLine_ ? U"(?![^\\n])" : U"\\'");
        return true;
      case U'(':
        return OpenGroup();
      case U')':
        CloseGroup();
        return true;
      case U'|':
        EndRun();
        // In "ab|cd" a match needs only one side, so neither run is required.
        frames_.back().alternatives = true;
        out_ += U'|';
        last_ = Last::Nothing;
        return true;
      case U'*':
      case U'+':
      case U'?':
        return Quantifier(std::u32string(1, static_cast<char32_t>(c)));
      case U'{': {
        const std::size_t length = CountedRepetitionLength(pos_ - 1);
        // A brace that opens no valid count is an ordinary character, as in "a{x}".
        if (length == 0) {
          Literal(c);
          return true;
        }
        const std::u32string_view body = p_.substr(pos_ - 1, length);
        // The "{" has already been read, hence one less.
        pos_ += length - 1;
        return Quantifier(std::u32string(body.begin(), body.end()));
      }
      default:
        Literal(c);
        return true;
    }
  }

  void CloseGroup() {
    EndRun();
    out_ += U')';
    last_ = Last::Atom;
    if (frames_.size() == 1) {  // a stray ")": Boost rejects the pattern; claim nothing
      frames_.back().alternatives = true;
      return;
    }
    Frame closed = std::move(frames_.back());
    frames_.pop_back();
    // Held back rather than added to the parent, because the next character may be a quantifier
    // that makes the group optional.
    if (!closed.alternatives && !closed.lookahead) closedGroupRuns_ = std::move(closed.runs);
  }

  // Length of "{n}", "{n,}" or "{n,m}" starting at `at`, 0 when there is none there.
  // A reversed count gives the length too; Boost then rejects the pattern.
  std::size_t CountedRepetitionLength(std::size_t at) const {
    // "{2,5}" gives 5, the braces included; "{,5}" gives 0 because the first number is required.
    std::size_t i = at + 1;
    const auto digits = [&] {
      const std::size_t start = i;
      while (At(i) >= U'0' && At(i) <= U'9') ++i;
      return i > start;
    };
    if (!digits()) return 0;
    if (At(i) == U',') {
      ++i;
      digits();
    }
    return At(i) == U'}' ? i + 1 - at : 0;
  }

  bool Quantifier(std::u32string text) {
    if (last_ != Last::Atom) return false;  // nothing to repeat, or a quantifier twice
    // What the quantifier repeats may be absent (or is not one run): a repeated group's runs
    // are dropped, a repeated character leaves its run.
    closedGroupRuns_.clear();
    // Must come before EndRun, which moves the run away and clears the flag. "abc*d" leaves the
    // runs "ab" and "d".
    if (lastWasLiteral_) frames_.back().run.pop_back();
    EndRun();
    // The lazy mark is taken here; left for Step, it would be refused as a second quantifier.
    if (At(pos_) == U'?') {
      text += U'?';
      ++pos_;
    }
    out_ += text;
    last_ = Last::Quantifier;
    return true;
  }

  bool OpenGroup() {
    // Ends the parent's run, so it has to precede the new frame.
    EndRun();
    frames_.emplace_back();
    if (At(pos_) == U'?') {
      frames_.back().lookahead = At(pos_ + 1) == U'=' || At(pos_ + 1) == U'!';
      const char32_t kind = At(pos_ + 1);
      // Other "(?" forms, lookbehind among them, are not part of the dialect and reject the
      // pattern.
      if (kind != U':' && kind != U'=' && kind != U'!') return false;
      out_ += U"(?";
      out_ += static_cast<char32_t>(kind);
      pos_ += 2;
    } else {
      out_ += U'(';
    }
    // Makes a quantifier straight after "(" fail, as in "(*a)".
    last_ = Last::Nothing;
    return true;
  }

  // Legacy octal escape: up to three octal digits, value at most 0377.
  char32_t Octal() {
    // Expects pos_ on the first digit. "\400" reads 4, then 32; a third digit would give 256,
    // above 255, so the value is 32 and the "0" stays as a character.
    char32_t value = 0;
    for (int n = 0; n < 3 && At(pos_) >= U'0' && At(pos_) <= U'7'; ++n) {
      const char32_t next = value * 8 + (At(pos_) - U'0');
      if (next > 0377) break;
      value = next;
      ++pos_;
    }
    return value;
  }

  // "\x", "\u", "\c" and the single-letter control escapes; false when `c` is none of them.
  bool CharacterEscape(char32_t c, char32_t* value) {
    // When this returns false pos_ has not moved, so the caller can take the letter itself and go
    // on reading right after it.
    switch (c) {
      case U'n':
        *value = U'\n';
        return true;
      case U'r':
        *value = U'\r';
        return true;
      case U't':
        *value = U'\t';
        return true;
      case U'f':
        *value = U'\f';
        return true;
      case U'v':
        *value = U'\v';
        return true;
      case U'x':
      case U'u': {
        const std::size_t count = c == U'x' ? 2 : 4;
        char32_t v = 0;
        for (std::size_t i = 0; i < count; ++i) {
          const int h = HexValue(At(pos_ + i));
          if (h < 0) return false;  // not a complete escape: the letter itself
          v = v * 16 + static_cast<char32_t>(h);
        }
        // Moved only once all digits are valid: "\x4G" is read as "x", "4", "G".
        pos_ += count;
        *value = v;
        return true;
      }
      case U'c': {
        // The letter's place in the alphabet is the value: "\cJ" is 74 % 32 = 10, a LF.
        const char32_t letter = At(pos_);
        if (!((letter >= U'a' && letter <= U'z') || (letter >= U'A' && letter <= U'Z'))) return false;
        ++pos_;
        *value = letter % 32;
        return true;
      }
      default:
        return false;
    }
  }

  bool Escape() {
    if (pos_ >= p_.size()) return false;  // a pattern cannot end in "\"
    const char32_t c = p_[pos_++];
    switch (c) {
      case U'd':
        Atom(Set(kDigit, false));
        return true;
      case U'D':
        Atom(Set(kDigit, true));
        return true;
      case U's':
        Atom(Set(kSpace, false));
        return true;
      case U'S':
        Atom(Set(kSpace, true));
        return true;
      case U'w':
        Atom(kWordSet);
        return true;
      case U'W':
        Atom(Set(kWord, true));
        return true;
      case U'b':
        Assertion(kWordBoundary);
        return true;
      case U'B':
        Assertion(kNotWordBoundary);
        return true;
      default:
        break;
    }
    if (c >= U'1' && c <= U'9') {
      std::size_t end = pos_;
      while (At(end) >= U'0' && At(end) <= U'9') ++end;
      int number = 0;
      // Stopping once the number exceeds the group count also keeps a long row of digits from
      // overflowing the int.
      for (std::size_t i = pos_ - 1; i < end && number <= groupCount_; ++i)
        number = number * 10 + static_cast<int>(At(i) - U'0');
      if (number <= groupCount_) {
        pos_ = end;
        // The braces keep a following digit apart: after one group, "\1\x32" becomes "\g{1}2" and
        // not a reference to group 12.
        Atom(U"\\g{" + ToU32(std::to_string(number)) + U"}");
        return true;
      }
      // 8 and 9 are no octal digits, so they stand for themselves. With fewer than 12 groups "\12"
      // is octal instead, value 10.
      if (c >= U'8') {
        Literal(c);
      } else {
        --pos_;
        Literal(Octal());
      }
      return true;
    }
    if (c == U'0') {
      // Steps back so that Octal reads this digit too.
      --pos_;
      Literal(Octal());
      return true;
    }
    char32_t value = 0;
    // An unknown escape gives the character itself, which is how "\<" becomes a literal "<". The
    // run receives the decoded value.
    Literal(CharacterEscape(c, &value) ? value : c);
    return true;
  }

  // One member of a set: a character, or a class escape whose ranges go to `classRanges`.
  bool SetMember(char32_t* character, Ranges* classRanges) {
    // The caller makes sure a character is left. Class ranges are never empty, so a filled
    // `classRanges` tells a class from a character.
    const char32_t c = p_[pos_++];
    if (c != U'\\') {
      *character = c;
      return true;
    }
    if (pos_ >= p_.size()) return false;
    const char32_t e = p_[pos_++];
    switch (e) {
      case U'd':
        *classRanges = kDigit;
        return true;
      // Expanded to ranges because a set can mix classes, as in "[\Dx5]", where negating the whole
      // set would be wrong.
      case U'D':
        *classRanges = Complement(kDigit);
        return true;
      case U's':
        *classRanges = kSpace;
        return true;
      case U'S':
        *classRanges = Complement(kSpace);
        return true;
      case U'w':
        *classRanges = kWord;
        return true;
      case U'W':
        *classRanges = Complement(kWord);
        return true;
      case U'b':
        *character = U'\b';
        return true;
      default:
        break;
    }
    // There are no back-references inside a set, so digits here are octal at once.
    if (e >= U'0' && e <= U'7') {
      --pos_;
      *character = Octal();
      return true;
    }
    char32_t value = 0;
    *character = CharacterEscape(e, &value) ? value : e;
    return true;
  }

  bool CharacterSet() {
    bool negated = false;
    if (At(pos_) == U'^') {
      negated = true;
      ++pos_;
    }
    // The set is parsed and written anew, so Boost's own set syntax has no effect: "[[:digit:]]"
    // is a set ending at the first "]", then a literal "]".
    Ranges ranges;
    while (true) {
      if (pos_ >= p_.size()) return false;  // unclosed set
      if (p_[pos_] == U']') {
        ++pos_;
        break;
      }
      char32_t low = 0;
      Ranges lowClass;
      if (!SetMember(&low, &lowClass)) return false;
      if (!lowClass.empty()) {
        ranges.insert(ranges.end(), lowClass.begin(), lowClass.end());
        continue;
      }
      // "a-z" is a range; a dash next to a class escape or before "]" is a dash.
      if (At(pos_) == U'-' && pos_ + 1 < p_.size() && p_[pos_ + 1] != U']') {
        const std::size_t dash = pos_++;
        char32_t high = 0;
        Ranges highClass;
        if (!SetMember(&high, &highClass)) return false;
        if (highClass.empty()) {
          // A reversed range such as "z-a" rejects the whole pattern.
          if (high < low) return false;
          ranges.push_back({low, high});
          continue;
        }
        // "[a-\d]" thus becomes "a", "-" and the digits.
        pos_ = dash;  // re-read the dash and the class as members of their own
      }
      ranges.push_back({low, low});
    }
    // The ranges may overlap or be unsorted, which is fine for writing them out but would not suit
    // Complement.
    Atom(Set(ranges, negated));
    return true;
  }

  std::u32string_view p_;
  bool multiLine_;
  std::size_t pos_ = 0;
  int groupCount_ = 0;
  Last last_ = Last::Nothing;
  std::u32string out_;
  // The first frame stands for the pattern itself and is never popped, so back() is always valid.
  std::vector<Frame> frames_ = std::vector<Frame>(1);
  // Filled by CloseGroup and emptied by the very next Step or at the end of Run.
  std::vector<std::u32string> closedGroupRuns_;
  // True only while the current run ends in the character just written, which makes pop_back in
  // Quantifier valid.
  bool lastWasLiteral_ = false;
};

}  // namespace

// Does the same walk and drops the runs.
std::optional<std::u32string> TranslateLinePattern(std::u32string_view pattern, bool multiLine) {
  std::optional<LineTranslation> translation = Translator(pattern, multiLine).Run();
  if (!translation) return std::nullopt;
  return std::move(translation->pattern);
}

std::optional<LineTranslation> TranslateLinePatternWithRuns(std::u32string_view pattern, bool multiLine) {
  return Translator(pattern, multiLine).Run();
}

}  // namespace pelgrane::text::detail
