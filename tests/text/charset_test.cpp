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
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                      "b"),
            "a?b");
  EXPECT_EQ(Utf8ToGbk("a\x80"
                      "b"),
            "a?b");
  EXPECT_EQ(Utf8ToGbk("ab\xE4\xB8"), "ab?");
  // Overlong encodings and surrogates are not characters.
  EXPECT_EQ(Utf8ToGbk("\xC0\xAF"
                      "x"),
            "??x");
  EXPECT_EQ(Utf8ToGbk("\xED\xA0\x80"
                      "x"),
            "???x");
  // A NUL becomes a blank; the text after it stays.
  EXPECT_EQ(Utf8ToGbk(std::string("ab\0cd", 5)), "ab cd");
  EXPECT_EQ(Utf8ToGbk(std::string("\0", 1) + kUtf8Chinese + std::string("\0", 1)), " " + kGbkChinese + " ");
}

// The package is read with Windows' code page 936, where 0x80 is the euro sign; both builds
// write and read it so (glibc's CP936 table agrees with Windows here).
TEST(Charset, EuroSignIsByte80OfCodePage936) {
  EXPECT_EQ(Utf8ToGbk("9\xE2\x82\xAC"), "9\x80");
  EXPECT_EQ(GbkToUtf8("9\x80"), "9\xE2\x82\xAC");
  EXPECT_EQ(GbkToUtf32("\x80"), U"\u20AC");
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
  EXPECT_EQ(GbkToUtf32("a\xA1\x40"
                       "b"),
            U"a\uFFFDb");
  EXPECT_EQ(GbkToUtf8("a\xA1\x40"
                      "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(GbkToUtf32("a\xA1\x7F"
                       "b"),
            U"a\uFFFD\x7F"
            "b");
  EXPECT_EQ(Utf32ToGbk(U"a😀b"), "a?b");
}

// GbkToUtf32 decodes through a table read from iconv; GbkToUtf8 goes through iconv itself.
// Every single byte, every lead/trail pair (mapped or not) and texts with stray bytes must
// decode to the same characters both ways.
TEST(Charset, GbkToUtf32AgreesWithIconvOnEveryCode) {
  auto utf8Of = [](const std::u32string& wide) {
    std::string out;
    for (const char32_t c : wide) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  };
  for (int b = 0; b <= 0xFF; ++b) {
    const std::string text = "a" + std::string(1, static_cast<char>(b)) + "z";
    ASSERT_EQ(utf8Of(GbkToUtf32(text)), GbkToUtf8(text)) << "byte " << b;
  }
  std::string allPairs;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    std::string row;
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(utf8Of(GbkToUtf32(pair)), GbkToUtf8(pair)) << "pair " << lead << " " << trail;
      row += pair;
    }
    allPairs += row;
  }
  EXPECT_EQ(utf8Of(GbkToUtf32(allPairs)), GbkToUtf8(allPairs));
  for (const std::string& text :
       {kGbkChinese + "\xFF" + kGbkChinese, std::string("\x80\x81\x30x\xD6"), std::string("a\0b", 3) + kGbkChinese}) {
    EXPECT_EQ(utf8Of(GbkToUtf32(text)), GbkToUtf8(text));
  }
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

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodePageTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodePageTextTest, DecidesCharsetByDeclaration) {
  EXPECT_EQ(DecodePageText(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DecodePageTextTest,
    ::testing::Values(DecodeCase{"QuotedGbkStaysGbk", "<meta charset=\"gbk\">" + kGbkChinese,
                                 "<meta charset=\"gbk\">" + kGbkChinese},
                      DecodeCase{"UpperGbkStaysGbk", "charset=GBK;" + kGbkChinese, "charset=GBK;" + kGbkChinese},
                      DecodeCase{"LowerUnquotedIsUtf8", "charset=gbk;" + kUtf8Chinese, "charset=gbk;" + kGbkChinese},
                      DecodeCase{"NoDeclarationIsUtf8", "<p>" + kUtf8Chinese + "</p>", "<p>" + kGbkChinese + "</p>"},
                      DecodeCase{"NulBecomesBlank", std::string("ab\0cd\0", 6), "ab cd "},
                      DecodeCase{"NulInGbkPage", std::string("charset=GBK\0x", 13), "charset=GBK x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelgrane::text
