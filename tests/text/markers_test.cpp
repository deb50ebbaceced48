#include <gtest/gtest.h>

#include "text/charset.h"
#include "text/gbk_search.h"
#include "text/markers.h"

namespace pelgrane::text {
namespace {

const std::string Q = kQuotePlaceholder;

TEST(TextBetween, MarkerCases) {
  EXPECT_EQ(TextBetween("{\"title\":\"abc\",\"x\":1}", "title" + Q + ":" + Q, Q), "abc");
  EXPECT_EQ(TextBetween("<Title>x</TITLE>", "<title>", "</title>"), "x");
  EXPECT_EQ(TextBetween("<Title>x</TITLE>", "<title>", "</title>", 0, true), "");
  // End marker only before the start marker.
  EXPECT_EQ(TextBetween("end start tail", "start", "end"), "");
  EXPECT_EQ(TextBetween("no markers", "a=", ";"), "");
  // Adjacent markers give empty text.
  EXPECT_EQ(TextBetween("[]", "[", "]"), "");
  // The placeholder is expanded in the markers only, never in the text searched.
  EXPECT_EQ(TextBetween("a" + Q + "b\"c\"", Q, Q), "c");
  // A 1-based start position skips earlier occurrences; the end marker is searched in the
  // rest from that same position.
  EXPECT_EQ(TextBetween("k=1; k=22;", "k=", ";", 3), "22");
}

TEST(TextBetween, NeverMatchesInsideDoubleByteCharacter) {
  // 0xD5 0x5C is one GBK character whose second byte is a backslash; 0xB0 0x7C ends in "|".
  const std::string text =
      "\xD5\x5C"
      "a\\b"
      "\xB0\x7C"
      "c|d";
  EXPECT_EQ(TextBetween(text, "\\", "|"),
            "b\xB0\x7C"
            "c");
  EXPECT_EQ(ReplaceText(text, "\\", ""),
            "\xD5\x5C"
            "ab"
            "\xB0\x7C"
            "c|d");
  // Case folding never touches the trail byte of a double-byte character ("A" is 0x41).
  EXPECT_EQ(FindText("\xB0\x61", "\xB0\x41", 0, true), npos);
  EXPECT_EQ(FindText("xA", "a", 0, true), 1u);
}

TEST(MarkerCompanions, LeftOfAfterLastAndSlice) {
  EXPECT_EQ(TextLeftOf("abc?x=1?y", "?"), "abc");
  EXPECT_EQ(TextLeftOf("abcXd", "x"), "");
  EXPECT_EQ(TextLeftOf("abcXd", "x", 0, true), "abc");
  EXPECT_EQ(TextLeftOf("a?b?c", "?", 3), "a?b");
  EXPECT_EQ(TextAfterLast("a/b/c.jpg", "/"), "c.jpg");
  EXPECT_EQ(TextAfterLast("a/b", "#"), "");
  EXPECT_EQ(TextAfterLast("aXbxc", "x", true), "c");

  EXPECT_EQ(SliceBetween("cna=abc123; path=/", "=", ";"), "abc123");
  EXPECT_EQ(SliceBetween("k=v", "=", ""), "v");
  EXPECT_EQ(SliceBetween("k=v;w", "", ";"), "k=v");
  EXPECT_EQ(SliceBetween("K=v;", "k=", ";"), "");
  EXPECT_EQ(SliceBetween("k=v", "=", ";"), "");
}

TEST(Blanks, TrimAsciiAndFullWidthOnly) {
  const std::string full = "\xA1\xA1";
  EXPECT_EQ(TrimBlanks(" " + full + "ab c" + full + "  "), "ab c");
  EXPECT_EQ(TrimBlanks("\tx\r\n"), "\tx\r\n");
  EXPECT_EQ(TrimBlanks(full + full), "");
  // "\xB0\xA1" followed by "\xA1 " must keep its character whole.
  EXPECT_EQ(TrimRightBlanks("\xB0\xA1\xA1\xA1 "), "\xB0\xA1");
  EXPECT_EQ(TrimLeftBlanks("  x "), "x ");
  EXPECT_EQ(AsciiLower("AbC\xC1\x41"), "abc\xC1\x41");
}

}  // namespace
}  // namespace pelgrane::text
