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
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"one", "KEY", "spaced value"},
        {"ONE", "quoted", "in quotes"},
        {"one", "single", "x"},
        {"one", "empty", ""},
        {"one", "dup", "first"},
        {"two", "key", "other section"},
        {"one", "late", std::nullopt},
        {"one", "; comment", std::nullopt},
        {"three", "key", std::nullopt},
        {"one", "missing", std::nullopt},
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
    document.Set("a", "X", "10");   // replaced in place, case-insensitively
    document.Set("A", "z", "3");    // added after the section's last entry, before the blank line
    document.Set("C", "w", "4");    // new section at the end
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
    lf.Set("s", "n", "1");
    EXPECT_EQ(lf.Serialize(), "[s]\nk=w\nn=1\n");

    IniDocument empty = IniDocument::Parse("");
    empty.Set("s", "k", "v");
    EXPECT_EQ(empty.Serialize(), "[s]\r\nk=v\r\n");
}

TEST(IniDocument, GbkValuesPassThroughUnchanged) {
    // Second bytes of these characters are '[' (0x5B), ']' (0x5D) and '|' (0x7C).
    const std::string value = "\x81\x5B\x81\x5D\x81\x7C" + G("真");
    IniDocument document = IniDocument::Parse(G("[DL_PIC]\r\ndownload=假\r\n"));
    document.Set("DL_PIC", "download", value);
    EXPECT_EQ(IniDocument::Parse(document.Serialize()).Get("DL_PIC", "download"), value);
}

TEST(ProfileStrings, ReadAndWriteKeyByKeyThroughTheFile) {
    TempFolder folder;
    const auto file = folder.path() / "p.ini";
    EXPECT_EQ(ReadProfileString(file, "S", "k", "fallback"), "fallback");
    ASSERT_TRUE(WriteProfileString(file, "S", "k", "v"));
    EXPECT_EQ(ReadFile(file), "[S]\r\nk=v\r\n");
    EXPECT_EQ(ReadProfileString(file, "s", "K", "fallback"), "v");
    EXPECT_FALSE(WriteProfileString(folder.path() / "no-such-folder" / "p.ini", "S", "k", "v"));
}

}  // namespace
}  // namespace pelgrane::app
