/*
 * Checks the text handling behind the editor for several addresses: the clean-up on confirming,
 * the line counter and the text it opens with. The functions are called directly on strings, with
 * CR LF as the line separator.
 */
#include <gtest/gtest.h>

#include "collect/multi_address_editor.h"
#include "collect_test_support.h"

namespace pelgrane::collect {
namespace {

using testing::G;

TEST(MultiAddressEditor, ConfirmNormalisesTheText) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::string fullWidth = G("　");
  // Blanks, full-width ones included, are trimmed at the ends of the whole text and not line by
  // line, so the indented second address in the last case keeps its blanks.
  const Case cases[] = {
      {"", ""},
      {"http://a/1", "http://a/1"},
      {"  http://a/1  ", "http://a/1"},
      {fullWidth + "http://a/1" + fullWidth, "http://a/1"},
      {"\r\nhttp://a/1\r\nhttp://a/2\r\n", "http://a/1\r\nhttp://a/2"},
      // Only one leading and one trailing CR LF go; the rest are empty lines removed below.
      {"\r\n\r\nhttp://a/1\r\n\r\n", "\r\nhttp://a/1\r\n"},
      {"http://a/1\r\n\r\n\r\nhttp://a/2", "http://a/1\r\nhttp://a/2"},
      {"http://a/1\r\n  \t \r\nhttp://a/2\r\n\r\nhttp://a/3", "http://a/1\r\nhttp://a/2\r\nhttp://a/3"},
      {"http://a/1\r\n   http://a/2", "http://a/1\r\n   http://a/2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormaliseMultiAddressText(c.input), c.expected) << c.input;
  }
}

TEST(MultiAddressEditor, LineCounter) {
  struct Case {
    std::string text;
    int lines;
  };
  // Lines are CR LF separators plus one, except that empty text counts 0. A trailing CR LF
  // therefore opens another line, and a lone line feed separates nothing.
  const Case cases[] = {
      {"", 0}, {"a", 1}, {"a\r\nb", 2}, {"a\r\nb\r\n", 3}, {"a\nb", 1}, {"\r\n\r\n", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountEditorLines(c.text), c.lines) << c.text;
  }
  EXPECT_EQ(LineCounterFormat(), G("当前共：[%d]行"));
  EXPECT_EQ(LineCounterText("a\r\nb\r\nc"), G("当前共：[3]行"));
  EXPECT_EQ(LineCounterText(""), G("当前共：[0]行"));
}

TEST(MultiAddressEditor, OpensWithTrimmedPastedAddresses) {
  EXPECT_EQ(EditorInitialText("  http://a/1\r\nhttp://a/2 "), "http://a/1\r\nhttp://a/2");
  EXPECT_NE(EditorPromptText("item.example").find("http://item.example/item.htm?id="), std::string::npos);
}

}  // namespace
}  // namespace pelgrane::collect
