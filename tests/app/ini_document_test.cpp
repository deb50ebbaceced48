/*
 * Pins down how INI text is parsed, changed and written back, first in memory and then through a
 * file. The document tests parse a short text, and those that change it call Set and compare the
 * serialized bytes or parse them again. Lookups ignore letter case, while a write must leave the
 * other lines byte for byte as they were.
 */
#include "app/ini_document.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/profile_strings.h"
#include "app_test_support.h"

namespace pelgrane::app {
namespace {

using testing::G;
using testing::ReadFile;
using testing::TempFolder;

TEST(IniDocument, ReadsLikeTheProfileFunctions) {
  const IniDocument document = IniDocument::Parse(
      "; comment=not a key\r\n"
      "[One]\r\n"
      "  Key = spaced value  \r\n"
      "quoted=\"in quotes\"\r\n"
      "single='x'\r\n"
      "empty=\r\n"
      "dup=first\r\n"
      "dup=second\r\n"
      "[two]\r\n"
      "key=other section\r\n"
      "[one]\r\n"
      "late=second section of the same name\r\n");
  struct Case {
    const char* section;
    const char* key;
    // nullopt stands for a key that is not found; a key with nothing after the equals sign gives
    // an empty string instead.
    std::optional<std::string> expected;
  };
  // Of the two dup lines the first wins, and of the sections [One] and [one], equal but for case,
  // only the first is searched, so late is not found. A pair of quotes around a value, single or
  // double, is dropped.
  const Case cases[] = {
      {"one", "KEY", "spaced value"}, {"ONE", "quoted", "in quotes"},
      {"one", "single", "x"},         {"one", "empty", ""},
      {"one", "dup", "first"},        {"two", "key", "other section"},
      {"one", "late", std::nullopt},  {"one", "; comment", std::nullopt},
      {"three", "key", std::nullopt}, {"one", "missing", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(document.Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST(IniDocument, WritesOnlyTheLineConcerned) {
  IniDocument document = IniDocument::Parse(
      "; kept comment\r\n"
      "[A]\r\n"
      "x=1\r\n"
      "Unknown=kept\r\n"
      "\r\n"
      "[B]\r\n"
      "y=2\r\n");
  document.Set("a", "X", "10");  // replaced in place, case-insensitively
  document.Set("A", "z", "3");   // added after the section's last entry, before the blank line
  document.Set("C", "w", "4");   // new section at the end
  // The replaced line takes the key as the caller spelled it, X for x, while the header [A] keeps
  // its own case.
  EXPECT_EQ(document.Serialize(),
            "; kept comment\r\n"
            "[A]\r\n"
            "X=10\r\n"
            "Unknown=kept\r\n"
            "z=3\r\n"
            "\r\n"
            "[B]\r\n"
            "y=2\r\n"
            "[C]\r\n"
            "w=4\r\n");
}

TEST(IniDocument, KeepsLineEndStyleAndMissingFinalLineEnd) {
  IniDocument lf = IniDocument::Parse("[s]\nk=v");
  lf.Set("s", "k", "w");
  EXPECT_EQ(lf.Serialize(), "[s]\nk=w");
  // The last line has no line end, so one must be written before the new entry; otherwise the text
  // would read k=wn=1.
  lf.Set("s", "n", "1");
  EXPECT_EQ(lf.Serialize(), "[s]\nk=w\nn=1\n");

  IniDocument empty = IniDocument::Parse("");
  // Empty text has no line end to copy, so CRLF is used.
  empty.Set("s", "k", "v");
  EXPECT_EQ(empty.Serialize(), "[s]\r\nk=v\r\n");
}

TEST(IniDocument, GbkValuesPassThroughUnchanged) {
  // Second bytes of these characters are '[' (0x5B), ']' (0x5D) and '|' (0x7C).
  const std::string value = "\x81\x5B\x81\x5D\x81\x7C" + G("真");
  IniDocument document = IniDocument::Parse(G("[DL_PIC]\r\ndownload=假\r\n"));
  document.Set("DL_PIC", "download", value);
  // Comparing after a second parse shows that neither writing nor reading takes the bracket bytes
  // inside characters for syntax.
  EXPECT_EQ(IniDocument::Parse(document.Serialize()).Get("DL_PIC", "download"), value);
}

TEST(IniDocument, ValuesNeverBreakIntoNewLines) {
  // Each line break becomes one blank, so a value can neither end its line nor start a
  // section or key of its own; later writes still land in the right section.
  const struct {
    const char* name;
    std::string value;
    // What a reader gets back, without outer blanks; that is why the case with a trailing line
    // break ends right after the address.
    std::string stored;
  } cases[] = {
      {"CR LF and a section", "http://a.example/\r\n[SAVE]\r\ntype=4", "http://a.example/ [SAVE] type=4"},
      {"bare LF", "a\nb", "a b"},
      {"bare CR", "a\rb", "a b"},
      {"LF then CR LF", "a\n\r\nb", "a  b"},
      {"trailing line break", "http://a.example/\r\n", "http://a.example/"},
      {"GBK character before the line break", "\xB0\xA1\r\n[x]", "\xB0\xA1 [x]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniDocument document = IniDocument::Parse("[DL_PIC]\r\nqcllr=\r\n[SAVE]\r\ntype=5\r\n");
    document.Set("DL_PIC", "qcllr", c.value);
    document.Set("SAVE", "type", "4");
    document.Set("DL_PIC", "late", "1");
    const std::string text = document.Serialize();
    const IniDocument reread = IniDocument::Parse(text);
    EXPECT_EQ(reread.Get("DL_PIC", "qcllr"), c.stored);
    EXPECT_EQ(reread.Get("SAVE", "type"), "4");
    EXPECT_EQ(reread.Get("DL_PIC", "late"), "1");
    EXPECT_EQ(reread.Get("SAVE", "late"), std::nullopt);
    // Two sections, six lines: nothing was added by the value.
    std::size_t lines = 0;
    // Counts line ends: two headers, qcllr, late and type make five. Setting type replaced its
    // line, so late is the one line added to the original four.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 5u) << text;
  }
}

TEST(ProfileStrings, ReadAndWriteKeyByKeyThroughTheFile) {
  TempFolder folder;
  const auto file = folder.path() / "p.ini";
  EXPECT_EQ(ReadProfileString(file, "S", "k", "fallback"), "fallback");
  ASSERT_TRUE(WriteProfileString(file, "S", "k", "v"));
  EXPECT_EQ(ReadFile(file), "[S]\r\nk=v\r\n");
  EXPECT_EQ(ReadProfileString(file, "s", "K", "fallback"), "v");
  // A missing folder is not created on the way: the write fails and returns false.
  EXPECT_FALSE(WriteProfileString(folder.path() / "no-such-folder" / "p.ini", "S", "k", "v"));
}

}  // namespace
}  // namespace pelgrane::app
