#include <gtest/gtest.h>

#include "text/charset.h"

namespace pelgrane::text {
namespace {

// "中文" in UTF-8 and GBK.
const std::string kUtf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87";
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";

TEST(Charset, Utf8ToGbkConvertsAndReplaces) {
  EXPECT_EQ(Utf8ToGbk("abc" + kUtf8Chinese), "abc" + kGbkChinese);
  // An emoji has no GBK form; a stray continuation byte and a cut-off sequence are invalid.
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");
  EXPECT_EQ(Utf8ToGbk("a\x80" "b"), "a?b");
  EXPECT_EQ(Utf8ToGbk("ab\xE4\xB8"), "ab?");
  // Overlong encodings and surrogates are not characters.
  EXPECT_EQ(Utf8ToGbk("\xC0\xAF" "x"), "??x");
  EXPECT_EQ(Utf8ToGbk("\xED\xA0\x80" "x"), "???x");
  // Nothing after a NUL survives.
  EXPECT_EQ(Utf8ToGbk(std::string("ab\0cd", 5)), "ab");
}

TEST(Charset, GbkRoundTripsThroughUtf8AndUtf32) {
  const std::string gbk = "x" + kGbkChinese + "\xA1\xA1y";
  EXPECT_EQ(Utf8ToGbk(GbkToUtf8(gbk)), gbk);
  const std::u32string wide = GbkToUtf32(gbk);
  EXPECT_EQ(wide, U"x中文\u3000y");
  EXPECT_EQ(Utf32ToGbk(wide), gbk);
  // A lone lead byte at the end decodes to a replacement, not to silence.
  EXPECT_EQ(GbkToUtf32("a\xD6"), U"a\uFFFD");
  // An unmapped pair is still one character down to the lowest trail byte (0x40, "@"): one
  // replacement, the "@" does not come out on its own. 0x7F is no trail byte.
  EXPECT_EQ(GbkToUtf32("a\xA1\x40" "b"), U"a\uFFFDb");
  EXPECT_EQ(GbkToUtf8("a\xA1\x40" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(GbkToUtf32("a\xA1\x7F" "b"), U"a\uFFFD\x7F" "b");
  EXPECT_EQ(Utf32ToGbk(U"a😀b"), "a?b");
}

TEST(Charset, Big5BecomesSimplifiedGbk) {
  // "體育" (Big5 C5E9 A87C) → "体育" in GBK.
  EXPECT_EQ(Big5ToSimplifiedGbk("\xC5\xE9\xA8\x7C"), Utf8ToGbk("体育"));
  EXPECT_EQ(Big5ToSimplifiedGbk("abc"), "abc");
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

class DecodePageTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodePageTextTest, DecidesCharsetByDeclaration) {
  EXPECT_EQ(DecodePageText(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DecodePageTextTest,
    ::testing::Values(
        DecodeCase{"QuotedGbkStaysGbk", "<meta charset=\"gbk\">" + kGbkChinese, "<meta charset=\"gbk\">" + kGbkChinese},
        DecodeCase{"UpperGbkStaysGbk", "charset=GBK;" + kGbkChinese, "charset=GBK;" + kGbkChinese},
        DecodeCase{"LowerUnquotedIsUtf8", "charset=gbk;" + kUtf8Chinese, "charset=gbk;" + kGbkChinese},
        DecodeCase{"NoDeclarationIsUtf8", "<p>" + kUtf8Chinese + "</p>", "<p>" + kGbkChinese + "</p>"},
        DecodeCase{"NulBecomesBlank", std::string("ab\0cd\0", 6), "ab cd "},
        DecodeCase{"NulInGbkPage", std::string("charset=GBK\0x", 13), "charset=GBK x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelgrane::text
