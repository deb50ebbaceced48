// Literal search on GBK text: the one-pass search must give exactly what a walk by
// characters from the first byte gives, for every start position, on broken text too.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/gbk_search.h"

namespace pelgrane::text {
namespace {

// The plain definition: walk from byte 0 by characters and try each boundary at or after
// `from`; a double-byte character of the needle compares exactly, ASCII letters fold.
bool ReferenceMatch(std::string_view text, std::size_t at, std::string_view needle, bool ignoreCase) {
  auto fold = [&](char c) { return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < needle.size(); ++i) {
    if (IsGbkLead(static_cast<unsigned char>(needle[i])) && i + 1 < needle.size()) {
      if (needle.substr(i, 2) != text.substr(at + i, 2)) return false;
      ++i;
    } else if (fold(needle[i]) != fold(text[at + i])) {
      return false;
    }
  }
  return true;
}

std::size_t ReferenceFind(std::string_view text, std::string_view needle, std::size_t from, bool ignoreCase) {
  if (from > text.size()) return npos;
  std::size_t pos = 0;
  while (pos < from) pos += GbkCharLength(text, pos);
  for (; pos + needle.size() <= text.size(); pos += GbkCharLength(text, pos)) {
    if (ReferenceMatch(text, pos, needle, ignoreCase)) return pos;
  }
  return npos;
}

// The walk started at `start` itself, whatever the bytes before it.
std::size_t ReferenceFindFrom(std::string_view text, std::string_view needle, std::size_t start, bool ignoreCase) {
  if (start > text.size()) return npos;
  for (std::size_t pos = start; pos + needle.size() <= text.size(); pos += GbkCharLength(text, pos)) {
    if (ReferenceMatch(text, pos, needle, ignoreCase)) return pos;
  }
  return npos;
}

std::size_t ReferenceFindLast(std::string_view text, std::string_view needle, bool ignoreCase) {
  std::size_t last = npos;
  for (std::size_t pos = 0; (pos = ReferenceFind(text, needle, pos, ignoreCase)) != npos;) {
    last = pos;
    if (pos >= text.size()) break;
    pos += GbkCharLength(text, pos);
  }
  return last;
}

std::string ReferenceReplace(std::string_view text, std::string_view needle, std::string_view replacement,
                             bool ignoreCase) {
  if (needle.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t found; (found = ReferenceFind(text, needle, pos, ignoreCase)) != npos;) {
    out.append(text.substr(pos, found - pos)).append(replacement);
    pos = found + needle.size();
  }
  return out.append(text.substr(pos));
}

TEST(GbkSearch, OnePassAgreesWithAWalkFromTheFirstByte) {
  // Bytes that lead pairs, that are trail bytes equal to ASCII needles ("\\", "|", "a", "A"),
  // and that can do neither; long runs of lead bytes make the boundary depend on parity.
  const std::string alphabet = "\\|aA\xB0\xD5\xA1\x81\xFE\x80\xFF\r\n";
  const std::vector<std::string> needles = {"\\",
                                            "|",
                                            "a",
                                            "||",
                                            "\xB0\\",
                                            "\xD5|",
                                            "\xD5",
                                            "a\xB0",
                                            "\xA1\xA1",
                                            "\\\\",
                                            "A|",
                                            "|a",
                                            "aA",
                                            "\xB0"
                                            "a",
                                            "|\xB0"};
  std::mt19937 random(20261215);
  std::vector<std::string> texts = {"",
                                    "\\",
                                    "\xD5",
                                    "\xD5\\\\",
                                    std::string(9, '\xB0') + "\\|",
                                    "\xB0\xB0\xB0"
                                    "a|"};
  for (int n = 0; n < 400; ++n) {
    std::string text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    for (const std::string& needle : needles) {
      for (bool ignoreCase : {false, true}) {
        SCOPED_TRACE(::testing::PrintToString(text) + " / " + ::testing::PrintToString(needle));
        for (std::size_t from = 0; from <= text.size() + 1; ++from) {
          ASSERT_EQ(FindText(text, needle, from, ignoreCase), ReferenceFind(text, needle, from, ignoreCase))
              << "from " << from;
          ASSERT_EQ(FindTextFrom(text, needle, from, ignoreCase), ReferenceFindFrom(text, needle, from, ignoreCase))
              << "walking on from " << from;
        }
        for (std::size_t at = FindText(text, needle, 0, ignoreCase); at != npos;) {
          const std::size_t next = FindNextText(text, needle, at, ignoreCase);
          ASSERT_EQ(next, ReferenceFind(text, needle, at + needle.size(), ignoreCase)) << "after " << at;
          at = next;
        }
        ASSERT_EQ(FindLastText(text, needle, ignoreCase), ReferenceFindLast(text, needle, ignoreCase));
        ASSERT_EQ(ReplaceText(text, needle, "<>", ignoreCase), ReferenceReplace(text, needle, "<>", ignoreCase));
      }
    }
  }
}

TEST(GbkSearch, ManyOccurrencesInALongText) {
  // Long enough that re-walking the text for every occurrence would be felt; the result
  // itself is what is checked.
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text +=
        "\xD5\x5C"
        "ab\\\xB0\xA1";
  const std::string replaced = ReplaceText(text, "\\", "");
  EXPECT_EQ(replaced.size(), text.size() - 20000);
  EXPECT_EQ(replaced.substr(0, 10),
            "\xD5\x5C"
            "ab\xB0\xA1\xD5\x5C"
            "ab");
  EXPECT_EQ(FindLastText(text, "\\"), text.size() - 3);
  std::size_t count = 0;
  for (std::size_t at = FindText(text, "\\"); at != npos; at = FindText(text, "\\", at + 1)) ++count;
  EXPECT_EQ(count, 20000u);
  count = 0;
  for (std::size_t at = FindText(text, "\\"); at != npos; at = FindNextText(text, "\\", at)) ++count;
  EXPECT_EQ(count, 20000u);
}

}  // namespace
}  // namespace pelgrane::text
