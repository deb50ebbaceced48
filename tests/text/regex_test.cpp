// The two regular-expression dialects: the byte dialect (RegexCompile/RegexFindAll/
// RegexReplaceAll) and the line dialect (RegexPattern, RegexSearch).
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "text/charset.h"
#include "text/line_regex.h"
#include "text/line_regex_syntax.h"
#include "text/regex_service.h"

namespace pelgrane::text {
namespace {

// Table texts are UTF-8 in this file; the service sees GBK.
std::string G(const std::string& utf8) { return Utf8ToGbk(utf8); }
// The way back: results leave the service in GBK, while the expected values in the tables are
// UTF-8 literals, so rows with Chinese text could not be compared without it.
std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }

using Groups = std::vector<std::string>;  // [0] the whole match, then groups 1..n
using Matches = std::vector<Groups>;

// Returns the byte dialect's matches in the form the tables use. The false given to RegexCompile
// makes it ignore letter case. An invalid pattern gives no rows, just like one that matches
// nothing, so a test that must tell them apart has to ask IsValid.
Matches ByteFind(const std::string& pattern, const std::string& text) {
  Matches out;
  for (const RegexMatch& m : RegexFindAll(RegexCompile(G(pattern), false), G(text))) {
    Groups groups;
    for (const std::string& g : m.groups) groups.push_back(U(g));
    out.push_back(groups);
  }
  return out;
}

// Reads the matches kept by the last Execute, so it must come before the object is run again or
// given a new pattern. Indexes count from 1, and place 0 of each row takes the whole match, so
// group j lands at index j.
Matches Collect(const RegexPattern& p) {
  Matches out;
  for (int i = 1; i <= p.MatchCount(); ++i) {
    Groups groups{U(p.MatchText(i))};
    for (int j = 1; j <= p.GroupCount(); ++j) groups.push_back(U(p.GroupText(i, j)));
    out.push_back(groups);
  }
  return out;
}

// RegexSearch runs the same matcher on every text; RegexPattern first skips texts that lack
// a literal run the pattern needs. Both must find the same, and replace the same.
Matches SearchFind(const std::string& pattern, const std::string& text) {
  RegexSearch s;
  // Search returns false for an invalid pattern and also for a search that was given up, so this
  // helper suits only valid patterns and texts that are searched to the end.
  EXPECT_TRUE(s.Search(G(pattern), G(text))) << pattern;
  Matches out;
  for (int i = 1; i <= s.MatchCount(); ++i) {
    Groups groups{U(s.MatchText(i))};
    for (int j = 1; j <= s.GroupCount(); ++j) groups.push_back(U(s.GroupText(i, j)));
    out.push_back(groups);
  }
  return out;
}

// Returns what RegexPattern finds after holding it against RegexSearch on the same input: the same
// rows, and the same text once the matches are replaced by "#". Rows of the line-dialect tables
// thus also check that the skip loses nothing.
Matches LineFind(const std::string& pattern, const std::string& text) {
  RegexPattern p;
  EXPECT_TRUE(p.Create(G(pattern))) << pattern;
  const int count = p.Execute(G(text));
  EXPECT_EQ(count, p.MatchCount());
  const Matches found = Collect(p);
  EXPECT_EQ(found, SearchFind(pattern, text)) << "skipping by literal runs changed the matches of " << pattern;
  RegexSearch s;
  s.Search(G(pattern), G(text));
  EXPECT_EQ(p.Replace(G(text), "#"), s.Replace("#")) << pattern;
  return found;
}

// ---- The same pattern in both dialects ----

struct DialectCase {
  // Becomes the last part of the test's name, so it must be unique within the table and made of
  // letters, digits or underscores, as GoogleTest requires.
  const char* name;
  const char* pattern;
  const char* text;
  // One row per match, in the order found: the whole match, then its groups, with empty text for a
  // group that took no part. For (x)|(y) on "y" the row is "y", "", "y".
  Matches byteMatches;
  Matches lineMatches;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure, in
// place of a dump of the struct's bytes.
void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.name; }

class BothDialects : public ::testing::TestWithParam<DialectCase> {};

TEST_P(BothDialects, FindsTheDialectsMatches) {
  const DialectCase& c = GetParam();
  EXPECT_EQ(ByteFind(c.pattern, c.text), c.byteMatches) << "byte dialect";
  EXPECT_EQ(LineFind(c.pattern, c.text), c.lineMatches) << "line dialect";
}

const Matches kNone;

// In LazyExtendsAsFarAsNeeded, .+? must take at least one character, so on "<a>b>" it takes ">"
// first, meets "b" where ">" is needed, and grows to ">b". In LeftmostAlternativeWins, "a" is
// tried before "ab"; "c" fails at "b" but "bcd" fits, so the groups are "a" and "bcd", although
// "ab" then "c" would match as well.
INSTANTIATE_TEST_SUITE_P(
    Regex, BothDialects,
    ::testing::Values(
        // "." crosses LF only in the byte dialect; it takes CR in both.
        DialectCase{"DotAndLineFeed",
                    "<img>http://(.*?)</img>",
                    "<img>http://a.cn/x\r\ny.jpg</img>",
                    {{"<img>http://a.cn/x\r\ny.jpg</img>", "a.cn/x\r\ny.jpg"}},
                    kNone},
        DialectCase{"DotTakesCarriageReturn", "a.b", "a\rb", {{"a\rb"}}, {{"a\rb"}}},
        DialectCase{"AnyCharacterIdiomCrossesLines",
                    "<TABLE[\\s>][\\s\\S]*?</TABLE>",
                    "x<table>\r\n1\r\n</Table>y",
                    {{"<table>\r\n1\r\n</Table>"}},
                    {{"<table>\r\n1\r\n</Table>"}}},
        // A Chinese character is two bytes to the byte dialect, one character to the line dialect.
        DialectCase{"OneDotChinese", "x(.)y", "x中y", kNone, {{"x中y", "中"}}},
        DialectCase{"TwoDotsChinese", "x(..)y", "x中y", {{"x中y", "中"}}, kNone},
        DialectCase{"SetTakesCharacter", "x[^a]y", "x中y", kNone, {{"x中y"}}},
        // Matching rules shared by both.
        DialectCase{
            "LazyTakesLeast", "a(.*?)b", "a1b2b a3b", {{"a1b", "1"}, {"a3b", "3"}}, {{"a1b", "1"}, {"a3b", "3"}}},
        DialectCase{"LazyExtendsAsFarAsNeeded",
                    "<a(.+?)>",
                    "<a>b> <abbr x>",
                    {{"<a>b>", ">b"}, {"<abbr x>", "bbr x"}},
                    {{"<a>b>", ">b"}, {"<abbr x>", "bbr x"}}},
        DialectCase{"GreedyTakesMost", "a(.*)b", "a1b2b", {{"a1b2b", "1b2"}}, {{"a1b2b", "1b2"}}},
        DialectCase{"LeftmostAlternativeWins", "(a|ab)(c|bcd)", "abcd", {{"abcd", "a", "bcd"}}, {{"abcd", "a", "bcd"}}},
        DialectCase{"UnmatchedGroupIsEmpty", "(x)|(y)", "y", {{"y", "", "y"}}, {{"y", "", "y"}}},
        DialectCase{"GroupsByOpeningParenthesis", "((a)(b))", "ab", {{"ab", "ab", "a", "b"}}, {{"ab", "ab", "a", "b"}}},
        DialectCase{"LetterCaseIgnored", "ABC", "xabcx", {{"abc"}}, {{"abc"}}},
        DialectCase{"MatchesDoNotOverlap", "aa", "aaaaa", {{"aa"}, {"aa"}}, {{"aa"}, {"aa"}}},
        DialectCase{"SpaceClassIsAscii", "a\\s+b", "a \t\r\n\f\vb a　b", {{"a \t\r\n\f\vb"}}, {{"a \t\r\n\f\vb"}}},
        DialectCase{"DigitClassIsAscii", "\\d+", "１2３4", {{"2"}, {"4"}}, {{"2"}, {"4"}}},
        DialectCase{"EscapedPunctuationIsLiteral", "\\(\\{\\/\\?\\.", "x({/?.", {{"({/?."}}, {{"({/?."}}},
        DialectCase{"VerticalBarInSet", "[<|\"]", "a|b", {{"|"}}, {{"|"}}},
        // A backslash before a character that is neither letter nor digit is that character,
        // in both dialects: no word boundaries or text anchors.
        DialectCase{"EscapedTagAddressBrokenOverLines",
                    "\\<img\\>http://(.*?)\\<\\/img\\>",
                    "<img>http://a.cn/\r\np.jpg</img>",
                    {{"<img>http://a.cn/\r\np.jpg</img>", "a.cn/\r\np.jpg"}},
                    kNone},
        DialectCase{"EscapedTagOnOneLine",
                    "\\<img\\>http://(.*?)\\<\\/img\\>",
                    "x<img>http://a.cn/p.jpg</img>",
                    {{"<img>http://a.cn/p.jpg</img>", "a.cn/p.jpg"}},
                    {{"<img>http://a.cn/p.jpg</img>", "a.cn/p.jpg"}}},
        DialectCase{"EscapedAngleBracketIsNoWordStart", "\\<b", "a b <b", {{"<b"}}, {{"<b"}}},
        DialectCase{"BacktickAndQuoteEscapesAreNoAnchors", "x\\`\\'", "x`' x", {{"x`'"}}, {{"x`'"}}},
        DialectCase{"EscapedBracketsInSet", "[\\<\\>]+", "a<>b", {{"<>"}}, {{"<>"}}},
        DialectCase{"EscapedBackslashThenBracket", "\\\\<", "a\\<", {{"\\<"}}, {{"\\<"}}},
        DialectCase{"NothingMatches", "zzz", "abc", kNone, kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Line dialect syntax ----

struct LineCase {
  const char* name;
  const char* pattern;
  const char* text;
  Matches matches;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineSyntax : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineSyntax, Matches) {
  const LineCase& c = GetParam();
  EXPECT_EQ(LineFind(c.pattern, c.text), c.matches);
}

// WordBoundaryIsAscii: 中 is no word character, so the "b" after it starts a word; the "b" in "ab"
// does not; the last one does, which makes two. BackReference: \1 needs a second "a", so "aaa"
// gives one match and the single "a" left over gives none. DashBesideClassIsLiteral: next to \d
// the dash forms no range, so the set is digits, "-" and "x".
INSTANTIATE_TEST_SUITE_P(Regex, LineSyntax,
                         ::testing::Values(
                             // "\<" and "\>" are angle brackets, not Boost's word boundaries.
                             LineCase{"EscapedAngleBrackets",
                                      "\\<img\\>http://(.*?)\\<\\/img\\>",
                                      "x<img>http://a.cn/p.jpg</img>",
                                      {{"<img>http://a.cn/p.jpg</img>", "a.cn/p.jpg"}}},
                             LineCase{"EscapedAngleBracketsNoWordStart", "\\<b", "a b", kNone},
                             LineCase{"EscapedBackslashThenBracket", "\\\\<", "a\\<", {{"\\<"}}},
                             LineCase{"EscapedBackslashThenEscapedBracket", "\\\\\\<", "a\\<", {{"\\<"}}},
                             LineCase{"EscapedBracketInSet", "[\\<\\>]+", "a<>b", {{"<>"}}},
                             LineCase{"BacktickAndQuoteEscapes", "\\`\\'", "a`'", {{"`'"}}},
                             LineCase{"AddressBrokenOverLines", "\\<img\\>http://(.*?)\\<\\/img\\>",
                                      "<img>http://a.cn/\np.jpg</img>", kNone},
                             LineCase{"WordClassIsAscii", "\\w+", "ab中_1", {{"ab"}, {"_1"}}},
                             LineCase{"WordBoundaryIsAscii", "\\bb", "中b ab b", {{"b"}, {"b"}}},
                             LineCase{"IdeographicSpaceIsNotSpace", "\\S+", "ab　cd", {{"ab　cd"}}},
                             LineCase{"AnyCharacterSet", "a[\\s\\S]b", "a\nb", {{"a\nb"}}},
                             LineCase{"NegatedSetTakesLineFeed", "a[^\"]b", "a\nb", {{"a\nb"}}},
                             LineCase{"RangeIgnoresCase", "[a-c]+", "xBCay", {{"BCa"}}},
                             LineCase{"NegatedSetIgnoresCase", "[^a]+", "AaXb", {{"Xb"}}},
                             LineCase{"DashBesideClassIsLiteral", "[\\d-x]+", "a1-x2b", {{"1-x2"}}},
                             LineCase{"LoneBracesAreLiteral", "a{b}]", "xa{b}]", {{"a{b}]"}}},
                             LineCase{"CountedRepetition", "a{2}", "aaa", {{"aa"}}},
                             LineCase{"UnknownLetterEscapeIsTheLetter", "\\q\\y", "qy", {{"qy"}}},
                             LineCase{"HexAndUnicodeEscapes", "\\x41\\u4E2D", "A中", {{"A中"}}},
                             LineCase{"BackReference", "(a)\\1", "aaa", {{"aa", "a"}}},
                             LineCase{"NonCapturingAndLookahead", "(?:a)(b)(?=c)", "abcab", {{"ab", "b"}}},
                             LineCase{"MultiLineAnchors", "^b$", "a\nb\nc", {{"b"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Skipping texts that lack a required literal run ----

// Hostile texts for the skip: GBK characters whose second byte is an ASCII letter, "|", "\\"
// or "[" (誂 D5 41, 誥 D5 61, 誠 D5 5C, 諀 D5 7C, 誟 D5 5B), values carrying pattern syntax,
// letters in other cases or look-alikes, missing, empty and repeated entries. LineFind also
// checks each against the unskipped search.
INSTANTIATE_TEST_SUITE_P(
    RequiredRuns, LineSyntax,
    ::testing::Values(
        LineCase{"TrailByteIsNoLetter", "name\":\"A\",", "name\":\"誂\",name\":\"誥\",", kNone},
        LineCase{"TrailByteIsNoBackslash", "\\\\\"", "誠\"", kNone},
        LineCase{"TrailByteIsNoBar", "a\\|b", "誂諀b", kNone},
        LineCase{"ChineseNextToTrailBytes", "\"(誠)\"", "x\"誠\"諀\"誟\"", {{"\"誠\"", "誠"}}},
        LineCase{"LettersInOtherCase",
                 "NAME_alias\":\"t100\",\"pid\":(\\d*?),",
                 "name_ALIAS\":\"T100\",\"pid\":7,",
                 {{"name_ALIAS\":\"T100\",\"pid\":7,", "7"}}},
        LineCase{"FullWidthLettersAreNoLetters", "ak", "Ａk aＫ ａｋ AK", {{"AK"}}},
        // Only ASCII letters fold (the skip relies on it): Greek and Cyrillic capitals do not.
        LineCase{"GreekAndCyrillicDoNotFold", "xσд", "xΣД xσД xΣд", kNone},
        LineCase{
            "BarInValueIsAlternation", "name\":\"a|b\",\"pid\":(\\d+)", "x b\",\"pid\":5", {{"b\",\"pid\":5", "5"}}},
        LineCase{"QuestionMarkInValue", "v\":\"ab?c\"", "v\":\"ac\"", {{"v\":\"ac\""}}},
        LineCase{"RepeatedGroupIsOptional", "x(abc)*y", "xy", {{"xy", ""}}},
        LineCase{"CountedCharacterLeavesRun", "za{0}b", "zb", {{"zb"}}},
        LineCase{"RunInLookaheadIsNotConsumed", "a(?=bc)", "abc", {{"a"}}},
        LineCase{"NegativeLookaheadRunIsNotRequired", "(?!xyz)q", "q", {{"q"}}},
        LineCase{"EscapesAreLiterals", "\\x41\\(\\101\\.", "xa(A.", {{"a(A."}}},
        LineCase{"BackReferenceEndsRun", "(ab)\\1c", "ababc", {{"ababc", "ab"}}},
        LineCase{"MissingEntry", "name_alias\":\"红\",\"pid\":(\\d*?),", "name_alias\":\"绿\",\"pid\":1,", kNone},
        LineCase{"EmptyValue",
                 "name_alias\":\"\",\"pid\":(\\d*?),",
                 "name_alias\":\"\",\"pid\":12,",
                 {{"name_alias\":\"\",\"pid\":12,", "12"}}},
        LineCase{"DuplicatedEntry",
                 "name\":\"红\",\"pid\":(\\d*?),",
                 "name\":\"红\",\"pid\":1,name\":\"红\",\"pid\":2,",
                 {{"name\":\"红\",\"pid\":1,", "1"}, {"name\":\"红\",\"pid\":2,", "2"}}},
        LineCase{"RunAtTheVeryEnd", "(\\d)xyz", "1xy 2xyz", {{"2xyz", "2"}}},
        LineCase{"RunLongerThanText", "abcdef", "abc", kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// A pattern and the literal runs its translation reports as present in each match. The skip looks
// for these in a text, so a run listed wrongly would hide real matches, while one left out merely
// costs a wasted search.
struct RunsCase {
  const char* pattern;
  // In pattern order, since the vectors are compared element by element. Empty if nothing can be
  // required, as with ab|cd, where either side may match without the other.
  std::vector<std::string> runs;
};

TEST(LineRegex, RequiredRunsAreOnlyWhatEveryMatchHolds) {
  // A repeated item gives no run, even where one copy is needed: ab+?c yields "a" and "c", and
  // a{2}b only "b". Group brackets and \b end a run, so a(bc)d yields "a", "bc", "d". Escapes that
  // stand for one character join the run around them: \x41\(\101 is "A(A".
  const RunsCase cases[] = {
      {"name_alias\":\"红\",\"pid\":(\\d*?),\"prop_name\":\"N\"",
       {"name_alias\":\"红\",\"pid\":", ",\"prop_name\":\"N\""}},
      {"<li data-value=\"(.*?)\"(.*?)[>\"](T100)[<|\"]", {"<li data-value=\"", "\"", "T100"}},
      {"ab*c", {"a", "c"}},
      {"ab+?c", {"a", "c"}},
      {"a(bc)d", {"a", "bc", "d"}},
      {"a(bc)?d", {"a", "d"}},
      {"a(bc){2}d", {"a", "d"}},
      {"a(b|c)d", {"a", "d"}},
      {"a(?:b(c|d)e)f", {"a", "b", "e", "f"}},
      {"ab|cd", {}},
      {"x(?=yz)w", {"x", "w"}},
      {"a{2}b", {"b"}},
      {"a{b}", {"a{b}"}},
      {"\\x41\\(\\101", {"A(A"}},
      {"^ab$", {"ab"}},
      {"a\\bb.c", {"a", "b", "c"}},
      {"(a)\\1b", {"a", "b"}},
  };
  for (const RunsCase& c : cases) {
    // The pattern goes from UTF-8 through GBK to UTF-32, so runs are made of whole characters: 红
    // is one element, not two or three bytes.
    const auto translation = detail::TranslateLinePatternWithRuns(GbkToUtf32(G(c.pattern)), true);
    ASSERT_TRUE(translation) << c.pattern;
    std::vector<std::string> runs;
    for (const std::u32string& run : translation->requiredRuns) runs.push_back(U(Utf32ToGbk(run)));
    EXPECT_EQ(runs, c.runs) << c.pattern;
  }
}

TEST(LineRegex, PatternsInvalidInTheLineDialectFindNothing) {
  for (const char* pattern : {"a**", "a+*", "*a", "(?<=a)b", "(?i)a", "a\\", "[abc", "[z-a]", "(a", "a)", "a{2,1}"}) {
    RegexPattern p;
    EXPECT_FALSE(p.Create(pattern)) << pattern;
    EXPECT_EQ(p.Execute("aaa abc zab"), 0) << pattern;
    EXPECT_EQ(p.Pattern(), pattern);
    RegexSearch s;
    // False has two causes: an invalid pattern, as here, and a search given up, as in the
    // hostile-page tests, where the matches found before that are still kept.
    EXPECT_FALSE(s.Search(pattern, "aaa abc zab")) << pattern;
    EXPECT_EQ(s.MatchCount(), 0);
  }
}

TEST(LineRegex, SingleLineAnchorsMatchOnlyAtTheEnds) {
  RegexPattern p;
  // The third argument is the multi-line switch. With it off, ^ fits only at the start of the text
  // and $ only at its end: in "a\nb\nc" the "b" on the second line is out and the final "c" is in.
  ASSERT_TRUE(p.Create("^b|c$", true, false));
  EXPECT_EQ(p.Execute("a\nb\nc"), 1);
  EXPECT_EQ(p.MatchText(1), "c");
  // Nor does $ fit before a closing line feed: the "c" of "b\nc\n" is followed by one, so only ^b
  // matches.
  EXPECT_EQ(p.Execute("b\nc\n"), 1);
  EXPECT_EQ(p.MatchText(1), "b");
}

TEST(LineRegex, LetterCaseFollowsTheOptions) {
  RegexPattern p;
  // The two switches run opposite ways: false as Create's second argument makes letter case count,
  // and so does true as Search's third. Left out, both ignore case.
  ASSERT_TRUE(p.Create("abc", false));
  EXPECT_EQ(p.Execute("ABC abc"), 1);
  RegexSearch s;
  ASSERT_TRUE(s.Search("abc", "ABC abc", true));
  EXPECT_EQ(s.MatchCount(), 1);
  ASSERT_TRUE(s.Search("abc", "ABC abc"));
  EXPECT_EQ(s.MatchCount(), 2);
}

// ---- RegexPattern ----

TEST(RegexPattern, CountsBeforeAndAfterExecute) {
  RegexPattern p;
  EXPECT_EQ(p.Pattern(), "");
  EXPECT_EQ(p.MatchCount(), 0);
  ASSERT_TRUE(p.Create("(a)(b)?"));
  EXPECT_EQ(p.Pattern(), "(a)(b)?");
  EXPECT_EQ(p.MatchCount(), 0);
  // GroupCount tells of the matches, not of the pattern: (a)(b)? has two groups, yet the count
  // stays 0 until an Execute finds something.
  EXPECT_EQ(p.GroupCount(), 0);
  EXPECT_EQ(p.Execute("xyz"), 0);
  EXPECT_EQ(p.GroupCount(), 0);
  EXPECT_EQ(p.Execute("ab a"), 2);
  EXPECT_EQ(p.GroupCount(), 2);
  EXPECT_EQ(p.GroupText(1, 2), "b");
  EXPECT_EQ(p.GroupText(2, 2), "");
  // Indexes count from 1; anything outside gives empty text.
  EXPECT_EQ(p.MatchText(0), "");
  EXPECT_EQ(p.MatchText(3), "");
  EXPECT_EQ(p.GroupText(1, 0), "");
  EXPECT_EQ(p.GroupText(1, 3), "");
  // A new Create drops the old matches.
  ASSERT_TRUE(p.Create("c"));
  EXPECT_EQ(p.MatchCount(), 0);
  EXPECT_EQ(p.MatchText(1), "");
}

TEST(RegexPattern, CopyKeepsPatternAndMatches) {
  RegexPattern p;
  ASSERT_TRUE(p.Create("(\\d+)"));
  ASSERT_EQ(p.Execute("a1b22"), 2);
  RegexPattern copy = p;
  EXPECT_EQ(copy.Pattern(), "(\\d+)");
  EXPECT_EQ(Collect(copy), (Matches{{"1", "1"}, {"22", "22"}}));
  // The copy compiles on its own: running it leaves the original's matches alone.
  EXPECT_EQ(copy.Execute("333"), 1);
  EXPECT_EQ(p.MatchCount(), 2);
}

TEST(RegexPattern, ReplaceLeavesKeptMatchesAlone) {
  RegexPattern p;
  ASSERT_TRUE(p.Create("b+"));
  ASSERT_EQ(p.Execute("abba"), 1);
  // Here b+ turns "b中bb甲" into "-中-甲", while the match kept from "abba" stays "bb". A caller may
  // therefore replace in one text and go on reading the matches of another.
  EXPECT_EQ(p.Replace(G("b中bb甲"), "-"), G("-中-甲"));
  EXPECT_EQ(p.MatchCount(), 1);
  EXPECT_EQ(p.MatchText(1), "bb");
}

TEST(RegexPattern, WithoutAllMatchesOnlyTheFirst) {
  RegexPattern p;
  // The fourth argument, when false, stops after one match. It limits Replace as well as Execute,
  // so only the first "a" of "aaa" becomes "b".
  ASSERT_TRUE(p.Create("a", true, true, false));
  EXPECT_EQ(p.Execute("aaa"), 1);
  EXPECT_EQ(p.Replace("aaa", "b"), "baa");
}

TEST(RegexPattern, PriceEntriesOfASkuDocument) {
  // A worker's SKU price pattern over a stock document.
  RegexPattern p;
  // The "{" before "price" opens no count and so stands for itself. Each lazy group ends at the
  // first place where the text after it fits, which keeps group 1 to "1627207:28341" in the first
  // entry.
  ASSERT_TRUE(p.Create(";(.*?);\":{\"price\":\"(.*?)\",\"skuId\":\""));
  const std::string doc =
      "{\";1627207:28341;\":{\"price\":\"59.00\",\"skuId\":\"1\"},\r\n"
      "\";1627207:3232483;\":{\"price\":\"69.00\",\"skuId\":\"2\"}}";
  ASSERT_EQ(p.Execute(doc), 2);
  EXPECT_EQ(p.GroupText(1, 1), "1627207:28341");
  EXPECT_EQ(p.GroupText(1, 2), "59.00");
  EXPECT_EQ(p.GroupText(2, 1), "1627207:3232483");
  EXPECT_EQ(p.GroupText(2, 2), "69.00");
}

// ---- RegexSearch ----

TEST(RegexSearch, RemovesBlankLinesFromPastedAddresses) {
  RegexSearch s;
  const std::string pasted = "http://a/1\r\n\r\n   \r\n\t\r\nhttp://a/2\r\n \r\nhttp://a/3";
  ASSERT_TRUE(s.Search("\\n\\s*\\r", pasted));
  EXPECT_EQ(s.Pattern(), "\\n\\s*\\r");
  // The first match begins at the LF after address 1 and, as \s* is greedy, runs on to the last CR
  // before address 2. The CR before it and the LF after it remain and join into one line break;
  // the second match leaves the same behind.
  EXPECT_EQ(s.Replace(""), "http://a/1\r\nhttp://a/2\r\nhttp://a/3");
}

TEST(RegexSearch, SearchSucceedsWithoutMatches) {
  RegexSearch s;
  // True means that the search ran to its end, not that it found something, so callers must look
  // at MatchCount. With no match, Replace hands back the text as it was.
  EXPECT_TRUE(s.Search("zzz", "abc"));
  EXPECT_EQ(s.MatchCount(), 0);
  EXPECT_EQ(s.GroupCount(), 0);
  EXPECT_EQ(s.Replace("x"), "abc");
}

TEST(RegexSearch, AllTextsBetweenTwoMarkers) {
  RegexSearch s;
  const std::string page = G("<li data-img=\"//img.cn/1.jpg\">甲</li><LI DATA-IMG=\"//img.cn/2.jpg\">乙</li>");
  ASSERT_TRUE(s.Search("data-img=\"(.*?)\"", page));
  ASSERT_EQ(s.MatchCount(), 2);
  EXPECT_EQ(s.GroupText(1, 1), "//img.cn/1.jpg");
  EXPECT_EQ(s.GroupText(2, 1), "//img.cn/2.jpg");
}

TEST(RegexSearch, PositionsAreByteOffsetsInTheGbkText) {
  // Character and byte positions differ after Chinese text, and the same text occurs twice.
  RegexSearch s;
  // In bytes, 中中 takes 0 to 3, the first "ab" 4 and 5, the space 6, 文 7 and 8, the second "ab" 9
  // and 10, and "(c)" 11 to 13. Counted in characters, the first "ab" would be at 2.
  const std::string text = G("中中ab 文ab(c)");
  ASSERT_TRUE(s.Search("a(b)(x)?(\\(c\\))?", text));
  ASSERT_EQ(s.MatchCount(), 2);
  std::size_t position = 99;
  EXPECT_EQ(s.MatchText(1, &position), "ab");
  EXPECT_EQ(position, 4u);
  EXPECT_EQ(s.MatchText(2, &position), "ab(c)");
  EXPECT_EQ(position, 9u);
  EXPECT_EQ(s.GroupText(2, 1, &position), "b");
  EXPECT_EQ(position, 10u);
  EXPECT_EQ(s.GroupText(2, 3, &position), "(c)");
  EXPECT_EQ(position, 11u);
  // A group that took no part gives npos along with its empty text, and so does match 3 below,
  // which does not exist.
  EXPECT_EQ(s.GroupText(2, 2, &position), "");
  EXPECT_EQ(position, std::string::npos);
  EXPECT_EQ(s.MatchText(3, &position), "");
  EXPECT_EQ(position, std::string::npos);
  EXPECT_EQ(text.substr(9, 5), "ab(c)");
}

TEST(RegexSearch, PositionsFarIntoLongTexts) {
  // Long texts of one- and two-byte characters (trail bytes equal to "A" and "\\" among them)
  // with markers at random places: every match's byte offset and text come out right however
  // far into the text it lies, next to each other or thousands of characters apart.
  const std::vector<std::string> pieces = {"a", "\xD6\xD0", "\xD5\x41", "\xD5\x5C", " ", "\xB0\xA1", "\r"};
  // With a fixed seed mt19937 yields the same sequence, so a failing text comes back on the next
  // run. No piece holds "<", so "<x>" stands only where it is put, and none is a line feed, which
  // the dot would not take.
  std::mt19937 random(20261216);
  for (const std::size_t length : {31u, 64u, 65u, 1000u, 20000u}) {
    std::string text;
    std::vector<std::size_t> offsets;
    std::vector<std::string> followers;
    for (std::size_t i = 0; i < length; ++i) {
      // About one step in 97 places a marker; texts under 100 steps also get one in about 9, as
      // they would otherwise often have none. The offset is noted before the append, so it is the
      // byte where "<x>" begins.
      if (random() % 97 == 0 || (length < 100 && random() % 9 == 0)) {
        offsets.push_back(text.size());
        text += "<x>";
        followers.push_back(pieces[random() % pieces.size()]);
        text += followers.back();
        continue;
      }
      text += pieces[random() % pieces.size()];
    }
    SCOPED_TRACE(length);
    RegexSearch s;
    ASSERT_TRUE(s.Search("<x>(.)", text));
    ASSERT_EQ(s.MatchCount(), static_cast<int>(offsets.size()));
    RegexPattern p;
    ASSERT_TRUE(p.Create("<x>(.)"));
    ASSERT_EQ(p.Execute(text), static_cast<int>(offsets.size()));
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const int m = static_cast<int>(i) + 1;
      std::size_t position = 0;
      EXPECT_EQ(s.MatchText(m, &position), "<x>" + followers[i]);
      EXPECT_EQ(position, offsets[i]);
      EXPECT_EQ(s.GroupText(m, 1, &position), followers[i]);
      EXPECT_EQ(position, offsets[i] + 3);
      EXPECT_EQ(p.GroupText(m, 1), followers[i]);
    }
    std::string removed = text;
    // Goes from the last marker to the first, so that the offsets still to come stay valid. Each
    // erase takes the 3 bytes of "<x>" plus its follower. With three markers, rend() - it is 3 on
    // the first pass and the index 2, the last follower.
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
      removed.erase(*it, 3 + followers[offsets.rend() - it - 1].size());
    EXPECT_EQ(p.Replace(text, ""), removed);
  }
}

TEST(RegexSearch, InvalidBytesKeepTheirPlace) {
  // A byte GBK cannot decode must neither shift positions nor be lost by a replacement.
  RegexSearch s;
  const std::string text =
      "\xFF"
      "ab"
      "\x81\x7F" +
      G("中") + "ab";
  // Byte places: FF at 0, "ab" at 1, 81 7F at 3 and 4, 中 at 5 and 6, "ab" at 7. Dropping an
  // undecodable byte, or counting it with another length, would move the second position.
  ASSERT_TRUE(s.Search("ab", text));
  ASSERT_EQ(s.MatchCount(), 2);
  std::size_t position = 0;
  s.MatchText(1, &position);
  EXPECT_EQ(position, 1u);
  s.MatchText(2, &position);
  EXPECT_EQ(position, 7u);
  EXPECT_EQ(s.Replace("-"), "\xFF-\x81\x7F" + G("中") + "-");
}

TEST(RegexSearch, CopyKeepsTextAndMatches) {
  RegexSearch s;
  ASSERT_TRUE(s.Search("b", "abcb"));
  // The copy carries the searched text too, since Replace is given only the replacement and works
  // on what Search received.
  const RegexSearch copy = s;
  EXPECT_EQ(copy.MatchCount(), 2);
  EXPECT_EQ(copy.Replace("x"), "axcx");
  EXPECT_EQ(copy.Pattern(), "b");
}

// ---- Byte dialect ----

struct ReplaceCase {
  const char* name;
  const char* pattern;
  const char* text;
  // Put in as plain text: $1, \0 and $& have no special meaning, as the link rewriting row shows.
  const char* replacement;
  const char* expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ByteReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ByteReplace, ReplacesEveryMatch) {
  const ReplaceCase& c = GetParam();
  // RegexCompile without its second argument ignores letter case, which the rows rely on: the
  // lowercase link pattern also has to take the closing tag written with a capital A.
  EXPECT_EQ(U(RegexReplaceAll(RegexCompile(G(c.pattern)), G(c.text), G(c.replacement))), c.expected);
}

// LinkRemoval pins down two effects of <a(.+?)>. It takes <abbr>, since "bbr" fits the group, but
// leaves </abbr>. On "<a>b>" the group needs a character, takes ">" and runs on to the next ">",
// so the "b" goes too. In SkuTextCleanUp, \d*? may be empty, so "-:-;" is removed as well as
// "-1:-2;".
INSTANTIATE_TEST_SUITE_P(
    Regex, ByteReplace,
    ::testing::Values(ReplaceCase{"LinkRemoval", "<a(.+?)>|</a>",
                                  "<p><a href=\"x\"\r\n target=\"_blank\">甲</a> <abbr>乙</abbr> <a>b>丙</A></p>", "",
                                  "<p>甲 乙</abbr> 丙</p>"},
                      ReplaceCase{"PromotionTables", "<TABLE[\\s>][\\s\\S]*?</TABLE>",
                                  "a<table border=0>\r\n<tr>x</tr></TABLE>b<TABLE><table>c</table>d</table>e<tablex>",
                                  "", "abd</table>e<tablex>"},
                      ReplaceCase{"PictureTags", "<img size=.*?>//", "<IMG SIZE=750x1000>//img.cn/1.jpg",
                                  "<img>http://", "<img>http://img.cn/1.jpg"},
                      ReplaceCase{"SkuTextCleanUp", "-\\d*?:-\\d*?;", "1627207:28341;-1:-2;20509:28383;-:-;", "",
                                  "1627207:28341;20509:28383;"},
                      ReplaceCase{"LinkRewritingKeepsDollarAndBackslash", "href=\"\"([\\s\\S]*?)\"\"",
                                  "<a href=\"\"http://old/1\"\">x</a>", "href=\"\"http://shop/$1\\0?a=$&\"\"",
                                  "<a href=\"\"http://shop/$1\\0?a=$&\"\">x</a>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ByteRegex, ListingPageRows) {
  // A shop-page item pattern; groups 1 and 2 give id and name.
  const CompiledRegex re = RegexCompile(G("<a class=\"item-name\" href=\".*?id=(.*?)\" target=\"_blank\">(.*?)</a>"));
  ASSERT_TRUE(re.IsValid());
  const std::string page =
      G("<A CLASS=\"item-name\" href=\"//item.taobao.com/item.htm?id=101\" target=\"_blank\">连衣裙\r\n夏</a>"
        "<a class=\"item-name\" href=\"//item.taobao.com/item.htm?spm=1&id=202\" target=\"_blank\">T恤</a>");
  const auto matches = RegexFindAll(re, page);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].Group(1), "101");
  EXPECT_EQ(U(matches[0].Group(2)), "连衣裙\r\n夏");
  EXPECT_EQ(matches[1].Group(1), "202");
  EXPECT_EQ(U(matches[1].Group(2)), "T恤");
  EXPECT_EQ(matches[1].Group(3), "");
  EXPECT_EQ(matches[0].position, 0u);
  // This find minds letter case, so it passes over the capitals that open the first row and lands
  // on the second.
  EXPECT_EQ(matches[1].position, page.find("<a class"));
  EXPECT_EQ(matches[1].Text(), page.substr(matches[1].position));
}

TEST(ByteRegex, ChineseCharacterInPatternIsLiteral) {
  // These characters' second bytes are "|", "\\" and "[" (GBK 81 7C, 81 5C, 81 5B).
  const std::string bar = G("亅"), backslash = G("乗"), bracket = G("乕");
  const std::string text = "a" + bar + "b" + backslash + "(c)" + bracket + "d" + bar;
  // The first 亅 is followed by "b", not "d", and the last one ends the text, so neither matches.
  // Taken byte by byte, the 7C, 5C and 5B in the pattern would act as alternation, escape and set
  // opening.
  const auto matches = RegexFindAll(RegexCompile(G("(亅|乕)d|乗\\(c\\)")), text);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].Text(), backslash + "(c)");
  EXPECT_EQ(matches[1].Text(), bracket + "d");
  EXPECT_EQ(matches[1].Group(1), bracket);
  EXPECT_EQ(RegexReplaceAll(RegexCompile(bar), text, "-"), "a-b" + backslash + "(c)" + bracket + "d-");
}

TEST(ByteRegex, CaseSensitiveWhenAsked) {
  EXPECT_EQ(RegexFindAll(RegexCompile("abc", true), "ABC abc").size(), 1u);
  EXPECT_EQ(RegexFindAll(RegexCompile("abc", false), "ABC abc").size(), 2u);
}

TEST(ByteRegex, InvalidPatternFindsNothing) {
  for (const char* pattern : {"(a", "[z-a]", "a**", "\\"}) {
    // A bad pattern still gives a usable object: IsValid reports it, the pattern text is kept,
    // finding yields nothing and replacing returns the text unchanged.
    const CompiledRegex re = RegexCompile(pattern);
    EXPECT_FALSE(re.IsValid()) << pattern;
    EXPECT_EQ(re.Pattern(), pattern);
    EXPECT_TRUE(RegexFindAll(re, "aaa").empty()) << pattern;
    EXPECT_EQ(RegexReplaceAll(re, "aaa", "b"), "aaa") << pattern;
  }
  EXPECT_TRUE(RegexFindAll(CompiledRegex(), "aaa").empty());
}

TEST(ByteRegex, EmptyText) {
  EXPECT_TRUE(RegexFindAll(RegexCompile("a"), "").empty());
  EXPECT_EQ(RegexReplaceAll(RegexCompile("a"), "", "b"), "");
}

TEST(RegexService, ThreadsUseTheServiceAtOnce) {
  // Workers share a compiled byte pattern and own their line-dialect objects.
  std::string page;
  for (int i = 0; i < 2000; ++i)
    page += G("<a class=\"item-name\" href=\"?id=" + std::to_string(i) + "\" target=\"_blank\">宝贝" +
              std::to_string(i) + "</a>\r\n");
  const CompiledRegex shared =
      RegexCompile(G("<a class=\"item-name\" href=\".*?id=(.*?)\" target=\"_blank\">(.*?)</a>"));
  std::vector<int> results(8, -1);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    // The index t is captured by value, since the loop changes it while threads run; the rest is
    // captured by reference and must outlive them. Each thread writes its own element of results,
    // whose size stays fixed, so no lock is needed.
    threads.emplace_back([&, t] {
      int agreeing = 0;
      for (int round = 0; round < 3; ++round) {
        const auto matches = RegexFindAll(shared, page);
        // Created inside the thread, because these objects keep their matches and threads sharing
        // one would overwrite each other's.
        RegexPattern p;
        p.Create("id=(\\d+)\"");
        RegexSearch s;
        s.Search("\\r\\n", page);
        // The size is tested before matches[1999] is read, so the element exists. Ids begin at 0
        // and match indexes at 1, hence match 7 holds id 6.
        if (matches.size() == 2000 && matches[1999].Group(1) == "1999" && p.Execute(page) == 2000 &&
            p.GroupText(7, 1) == "6" && s.MatchCount() == 2000)
          ++agreeing;
      }
      results[t] = agreeing;
    });
  }
  // Joined before results is read, and before page and shared go out of scope.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(results, std::vector<int>(results.size(), 3));
}

// ---- Hostile pages ----

// A 10 MB page on which the program's own patterns would backtrack for a very long time.
std::string Repeat(const std::string& unit, std::size_t size) {
  // Adds whole units until the text has at least size bytes: a unit of 7 and a size of 10 give 14.
  // The unit must not be empty, or the loop would not end.
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  return text;
}

constexpr std::size_t kHostileSize = 10 * 1024 * 1024;

TEST(HostilePage, ByteDialectGivesUpKeepingTheMatchesFoundBefore) {
  struct Case {
    const char* pattern;
    std::string text;
    std::string firstMatch;  // at the start of the text; empty: nothing is found
  };
  const Case cases[] = {
      // Unclosed tables: every start runs to the end of the page (work bound).
      {"<TABLE[\\s>][\\s\\S]*?</TABLE>", "<table></table>" + Repeat("<table ", kHostileSize), "<table></table>"},
      {"<a class=\"item-name\"[\\s\\S]*?href=\".*?id=(.*?)\" target=\"_blank\">(.*?)</a>",
       Repeat("<a class=\"item-name\" href=\"?id=1\" ", kHostileSize), ""},
      // Nested repetition: Boost's memory bound.
      {"(a|aa)*b", Repeat("a", kHostileSize), ""},
  };
  for (const Case& c : cases) {
    const CompiledRegex re = RegexCompile(c.pattern);
    ASSERT_TRUE(re.IsValid());
    const std::vector<RegexMatch> found = RegexFindAll(re, c.text);
    ASSERT_EQ(found.size(), c.firstMatch.empty() ? 0u : 1u) << c.pattern;
    if (!found.empty()) {
      EXPECT_EQ(found[0].Text(), c.firstMatch);
    }
    // The matches found are replaced; the rest of the text stays as it was.
    const std::string replaced = RegexReplaceAll(re, c.text, "x");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 10 MB texts on failure. The
    // expected text is "x" plus all that follows the first match, or the whole text if nothing was
    // found.
    EXPECT_TRUE(replaced == (c.firstMatch.empty() ? c.text : "x" + c.text.substr(c.firstMatch.size()))) << c.pattern;
  }
}

TEST(HostilePage, LineDialectGivesUpKeepingTheMatchesFoundBefore) {
  const std::string pattern = "<li data-value=\"(.*?)(\".*?|\".*?\\s.*?<a.*?\\s.*?)<span>(.*?)</span>";
  // Matches with "1" as group 1 and "a" as group 3. It also brings in the span tags, which the
  // repeated part lacks; without them the text would be skipped for want of a required run, and
  // there would be no search to give up.
  const std::string first = "<li data-value=\"1\"><span>a</span>";
  const std::string text = first + Repeat("<li data-value=\"1\" <a x ", kHostileSize);
  RegexPattern p;
  ASSERT_TRUE(p.Create(pattern));
  EXPECT_EQ(p.Execute(text), 1);
  // Execute returns a plain count, so CutShort is what tells a complete list of matches from one
  // that broke off.
  EXPECT_TRUE(p.CutShort());
  EXPECT_EQ(p.GroupText(1, 3), "a");
  EXPECT_TRUE(p.Replace(text, "x") == "x" + text.substr(first.size()));
  RegexSearch s;
  EXPECT_FALSE(s.Search(pattern, text));  // given up ...
  EXPECT_EQ(s.MatchCount(), 1);           // ... after the first match
  EXPECT_EQ(s.GroupText(1, 1), "1");
  EXPECT_TRUE(s.Replace("x") == "x" + text.substr(first.size()));

  // The one run this pattern requires is "b". The first text below ends with one, so it really is
  // searched; the last has none. The small text between them shows that the object works again
  // after giving up and that CutShort speaks of the latest Execute.
  ASSERT_TRUE(p.Create("(a|aa)*b"));
  EXPECT_EQ(p.Execute(Repeat("a", kHostileSize) + "b"), 0);  // memory bound before the first match
  EXPECT_TRUE(p.CutShort());
  EXPECT_EQ(p.Execute("aab"), 1);
  EXPECT_FALSE(p.CutShort());
  EXPECT_EQ(p.Execute(Repeat("a", kHostileSize)), 0);  // no "b": skipped, nothing to give up
  EXPECT_FALSE(p.CutShort());
}

TEST(HostilePage, EachMatchIsFoundWithinABoundOfItsOwn) {
  // Three lines, each opening with a picture tag. After the first two pictures come thousands
  // of <IMG tags that the lazy pattern follows to the end of their line before it fails: finding
  // the next picture costs about two thirds of one search's bound each time, together more
  // than one bound (the measure is in characters read, so it does not depend on the machine).
  std::string tail;
  while (tail.size() < 14000) tail += "<IMG a>";
  const std::string picture = "<IMG src=\"\"http://x.test/a.jpg\"\">";
  // The dot does not cross a line feed, so each failing start in tail ends with its line. At 2000
  // tags of 7 bytes, the first start reads nearly 14000 characters and the last only a few, about
  // 14 million in all before the next picture is reached.
  const std::string text = picture + tail + "\n" + picture + tail + "\n" + picture;
  RegexPattern p;
  ASSERT_TRUE(p.Create("<IMG .*?src=\"\"http://(.*?)\".*?>"));
  EXPECT_EQ(p.Execute(text), 3);
  EXPECT_FALSE(p.CutShort());
}

TEST(HostilePage, LargeOrdinaryPageStillMatches) {
  // The work bound must not cut ordinary scans of a large page short.
  const std::string unit = "<p>text <a href=\"x\">link</a> more text</p>\r\n";
  const std::string page = Repeat(unit, kHostileSize);
  // Repeat adds whole units, so the division leaves no remainder: at 44 bytes each there are
  // 238313 units. The link pattern matches twice in each, at the opening and the closing tag, and
  // the href pattern once.
  const std::size_t units = page.size() / unit.size();
  EXPECT_EQ(RegexFindAll(RegexCompile("<a(.+?)>|</a>"), page).size(), 2 * units);
  RegexPattern p;
  ASSERT_TRUE(p.Create("href=\"(.*?)\""));
  EXPECT_EQ(p.Execute(page), static_cast<int>(units));
}

}  // namespace
}  // namespace pelgrane::text
