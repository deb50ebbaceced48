// The one UTF-8 reading both code page sides and the text layer use: well-formed sequences with
// their character, and how many bytes of an ill-formed one a single replacement stands for.
#include "platform/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace pelgrane::platform {
namespace {

struct SequenceCase {
  const char* name;
  std::string bytes;
  // Also decides which check runs: a length above 0 compares the character, 0 compares
  // invalidLength, and the field not compared is left 0 in the table.
  std::size_t length;         // 0: ill-formed
  char32_t character;         // when well-formed
  std::size_t invalidLength;  // bytes one replacement covers when ill-formed
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes. The suite is instantiated without a name generator, so test names carry just an index.
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class Utf8SequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8SequenceTest, ReadsOneCharacterOrSaysHowMuchToReplace) {
  const SequenceCase& c = GetParam();
  char32_t character = 0;
  // The form with the character and the one without must agree on every case, ill-formed ones
  // included.
  EXPECT_EQ(Utf8SequenceLength(c.bytes, 0, character), c.length);
  EXPECT_EQ(Utf8SequenceLength(c.bytes, 0), c.length);
  if (c.length != 0) {
    EXPECT_EQ(character, c.character);
  } else {
    EXPECT_EQ(Utf8InvalidLength(c.bytes, 0), c.invalidLength);
  }
}

// An ill-formed case covers the longest start that could still have become a character, or one
// byte. E0 needs A0 to BF next, so in E0 80 AF only E0 is covered: 1. F0 9F 98 is a good start cut
// off by "A": 3, and the "A" survives. ED A0 and F4 90 likewise break at the second byte. That "A"
// is a literal of its own because it is a hex digit and would otherwise be read as part of the
// \x98 escape.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8SequenceTest,
                         ::testing::Values(SequenceCase{"Ascii", "A", 1, U'A', 0},
                                           SequenceCase{"TwoBytes", "\xC3\xB1", 2, U'\u00F1', 0},
                                           SequenceCase{"ThreeBytesChinese", "\xE4\xB8\xAD", 3, U'\u4E2D', 0},
                                           SequenceCase{"FourBytesEmoji", "\xF0\x9F\x98\x80", 4, U'\U0001F600', 0},
                                           SequenceCase{"LastCharacter", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF', 0},
                                           SequenceCase{"OverlongSlash", "\xC0\xAF", 0, 0, 1},
                                           SequenceCase{"OverlongThreeBytes", "\xE0\x80\xAF", 0, 0, 1},
                                           SequenceCase{"Surrogate", "\xED\xA0\x80", 0, 0, 1},
                                           SequenceCase{"BeyondUnicode", "\xF4\x90\x80\x80", 0, 0, 1},
                                           SequenceCase{"LoneContinuation", "\x80", 0, 0, 1},
                                           SequenceCase{"CutShortAtTheEnd", "\xE4\xB8", 0, 0, 2},
                                           SequenceCase{"CutShortBeforeAscii",
                                                        "\xF0\x9F\x98"
                                                        "A",
                                                        0, 0, 3}));

}  // namespace
}  // namespace pelgrane::platform
