/*
 * Checks how the options file and a SettingsState are turned into each other. LoadSettings fills
 * both the page, which holds the user's choices, and the mirrored fields; SaveSettings writes the
 * page's choices key by key and updates the mirrored fields as it goes. The order is download,
 * fall, qcl, qcllr, the check boxes, then the format version. A save that meets a missing choice
 * stops there with a notice and keeps what it has already written, so several tests check both
 * sides of the stopping point.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include "app/ini_document.h"
#include "app/options_file.h"
#include "app/profile_strings.h"
#include "app/whole_file.h"
#include "app_test_support.h"

namespace pelgrane::app {
namespace {

using testing::G;
using testing::ReadFile;
using testing::TempFolder;

// Each test gets its own fixture object and so its own temporary folder. The helpers take and give
// values in terms of the file on disk, not of a SettingsState.
class SettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path OptionsFile() const { return OptionsFilePath(folder_.path()); }

  // Takes UTF-8 and stores GBK, the encoding in which the tests read the file back. The parent
  // folder is created first because a test may call this without EnsureOptionsFile.
  void WriteOptions(const std::string& utf8Content) {
    std::filesystem::create_directories(OptionsFile().parent_path());
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(WriteWholeFile(OptionsFile(), G(utf8Content)));
  }

  // Parses the file again on each call, so it shows what a save really wrote. A key that is not
  // there gives nullopt, which differs from a key with an empty value.
  std::optional<std::string> Key(std::string_view section, std::string_view key) const {
    return IniDocument::Parse(ReadFile(OptionsFile())).Get(section, key);
  }

  TempFolder folder_;
};

TEST_F(SettingsTest, FreshStartWritesTheDefaultFileAndThePageShowsIt) {
  ASSERT_TRUE(EnsureOptionsFile(folder_.path()));
  // Compared byte for byte: the GBK values, the key order and the missing line break after the
  // last key all count.
  EXPECT_EQ(ReadFile(OptionsFile()),
            "[DL_PIC]\r\ndownload=\xD5\xE6\r\ntaobao_only=\xBC\xD9\r\nfall=3\r\nqcl=1\r\nqcllr=\r\n"
            "zly=2\r\nxsby=2\r\n[SAVE]\r\ntype=5");

  SettingsState state;
  LoadSettings(OptionsFile(), state);
  EXPECT_TRUE(state.page.downloadPictures);
  // The file counts the failure choices from 1 and the combo from 0, so fall=3 is index 2, while
  // the mirrored policy keeps the file's number.
  EXPECT_EQ(state.page.failureIndex, 2);
  EXPECT_EQ(state.page.failureText, G("重新下载 仍失败删除"));
  // The written default qcl=1 means Leave. With no file at all, the same field loads as Remove.
  EXPECT_EQ(state.page.linkHandling, LinkHandling::Leave);
  EXPECT_EQ(state.page.replacementLink, "");
  EXPECT_FALSE(state.page.trimLongSaleNames || state.page.dropSaleProperties || state.page.dropSaleAliases ||
               state.page.dropPromoTables || state.page.tmallCustomToStandard);
  EXPECT_EQ(state.page.format, FormatChoice::Version5);
  EXPECT_TRUE(state.mirrored.downloadDescriptionPictures);
  EXPECT_EQ(state.mirrored.pictureFailurePolicy, 3);
  EXPECT_EQ(state.mirrored.formatVersion, 5);
}

TEST_F(SettingsTest, AnExistingFileIsNeverReplacedByTheDefaults) {
  WriteOptions("[SAVE]\r\ntype=4\r\n");
  ASSERT_TRUE(EnsureOptionsFile(folder_.path()));
  EXPECT_EQ(ReadFile(OptionsFile()), "[SAVE]\r\ntype=4\r\n");
}

TEST_F(SettingsTest, MissingFileLoadsTheDocumentedDefaults) {
  SettingsState state;
  LoadSettings(OptionsFile(), state);
  EXPECT_TRUE(state.page.downloadPictures);
  EXPECT_EQ(state.mirrored.pictureFailurePolicy, 3);
  EXPECT_EQ(state.page.failureIndex, 2);
  // A missing qcl loads like qcl=2, not like the qcl=1 of the default file, so deleting the key
  // changes the behaviour.
  EXPECT_EQ(state.page.linkHandling, LinkHandling::Remove);
  EXPECT_FALSE(state.page.trimLongSaleNames);
  EXPECT_EQ(state.mirrored.formatVersion, 5);
}

struct LoadCase {
  const char* name;
  const char* content;  // UTF-8, converted to GBK
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*check)(const SettingsState&);
};

TEST_F(SettingsTest, LoadReadsEachKeyByItsRules) {
  // A check box is unticked by 2 or an empty value and ticked by other values such as 1 or "yes";
  // for zly even 0 ticks. The type is compared as a whole, so "4x" does not count as 4 and falls
  // to version 5.
  const LoadCase cases[] = {
      {"zly 0 is ticked", "[DL_PIC]\r\nzly=0\r\n",
       [](const SettingsState& s) { EXPECT_TRUE(s.page.trimLongSaleNames); }},
      {"check boxes: 2 and empty unticked, 1 ticked", "[DL_PIC]\r\nxsby=2\r\nbmby=\r\nqccx=1\r\nzdyzbb=yes\r\n",
       [](const SettingsState& s) {
         EXPECT_FALSE(s.page.dropSaleProperties);
         EXPECT_FALSE(s.page.dropSaleAliases);
         EXPECT_TRUE(s.page.dropPromoTables);
         EXPECT_TRUE(s.page.tmallCustomToStandard);
       }},
      {"type 4x is version 5", "[SAVE]\r\ntype=4x\r\n",
       [](const SettingsState& s) {
         EXPECT_EQ(s.page.format, FormatChoice::Version5);
         EXPECT_EQ(s.mirrored.formatVersion, 5);
       }},
      {"type 4 is version 4", "[SAVE]\r\ntype=4\r\n",
       [](const SettingsState& s) {
         EXPECT_EQ(s.page.format, FormatChoice::Version4);
         EXPECT_EQ(s.mirrored.formatVersion, 4);
       }},
      {"download 假 unticks", "[DL_PIC]\r\ndownload=假\r\n",
       [](const SettingsState& s) {
         EXPECT_FALSE(s.page.downloadPictures);
         EXPECT_FALSE(s.mirrored.downloadDescriptionPictures);
       }},
      {"fall 1", "[DL_PIC]\r\nfall=1\r\n",
       [](const SettingsState& s) {
         EXPECT_EQ(s.page.failureText, G("保持不变"));
         EXPECT_EQ(s.mirrored.pictureFailurePolicy, 1);
       }},
      {"fall 2", "[DL_PIC]\r\nfall=2\r\n",
       [](const SettingsState& s) {
         EXPECT_EQ(s.page.failureIndex, 1);
         EXPECT_EQ(s.mirrored.pictureFailurePolicy, 2);
       }},
      {"qcl 3 and its link", "[DL_PIC]\r\nqcl=3\r\nqcllr=http://a.example/链接\r\n",
       [](const SettingsState& s) {
         EXPECT_EQ(s.page.linkHandling, LinkHandling::Replace);
         EXPECT_EQ(s.page.replacementLink, G("http://a.example/链接"));
       }},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOptions(c.content);
    // A fresh state for each case, because values that select nothing leave the old choice
    // standing and would let one case leak into the next.
    SettingsState state;
    LoadSettings(OptionsFile(), state);
    c.check(state);
  }
}

TEST_F(SettingsTest, ValuesThatSelectNothingLeaveComboRadiosAndPolicyAsTheyWere) {
  // Both keys are present but name no choice. That is handled differently from absent keys: the
  // state keeps what it held before the load.
  WriteOptions("[DL_PIC]\r\nfall=7\r\nqcl=9\r\n");
  SettingsState state;
  // The combo index and the policy number are set to match, index 1 with policy 2, and differ from
  // the defaults, so a silent reset to 2 and 3 would show.
  SelectFailureItem(state.page, 1);
  state.mirrored.pictureFailurePolicy = 2;
  state.page.linkHandling = LinkHandling::Replace;
  LoadSettings(OptionsFile(), state);
  EXPECT_EQ(state.page.failureIndex, 1);
  EXPECT_EQ(state.mirrored.pictureFailurePolicy, 2);
  EXPECT_EQ(state.page.linkHandling, LinkHandling::Replace);
}

TEST_F(SettingsTest, ZlyZeroLoadsTickedAndSavesAsOne) {
  ASSERT_TRUE(EnsureOptionsFile(folder_.path()));
  ASSERT_TRUE(WriteProfileString(OptionsFile(), "DL_PIC", "zly", "0"));
  SettingsState state;
  LoadSettings(OptionsFile(), state);
  const SaveOutcome outcome = SaveSettings(OptionsFile(), state);
  EXPECT_TRUE(outcome.completed);
  // The page remembers only that the box is ticked, so the original 0 is lost and the save writes
  // the usual 1.
  EXPECT_EQ(Key("DL_PIC", "zly"), "1");
}

TEST_F(SettingsTest, FullSaveWritesEveryKeyAndUpdatesTheMirroredFields) {
  ASSERT_TRUE(EnsureOptionsFile(folder_.path()));
  SettingsState state;
  LoadSettings(OptionsFile(), state);
  state.page.downloadPictures = false;
  // Sets the combo's text along with its index. The save picks the fall number by the text, so
  // changing the index alone would not change what is written.
  SelectFailureItem(state.page, 0);
  state.page.linkHandling = LinkHandling::Replace;
  state.page.replacementLink = G("http://shop.example/首页");
  state.page.dropSaleAliases = true;
  state.page.tmallCustomToStandard = true;
  state.page.format = FormatChoice::Version4;

  const SaveOutcome outcome = SaveSettings(OptionsFile(), state);
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.notice, (Notice{G("提示"), G("已经保存！")}));
  EXPECT_EQ(Key("DL_PIC", "download"), G("假"));
  EXPECT_EQ(Key("DL_PIC", "fall"), "1");
  EXPECT_EQ(Key("DL_PIC", "qcl"), "3");
  EXPECT_EQ(Key("DL_PIC", "qcllr"), G("http://shop.example/首页"));
  // Check boxes are stored as 1 for ticked and 2 for unticked. This one was never touched, and it
  // is still written.
  EXPECT_EQ(Key("DL_PIC", "zly"), "2");
  EXPECT_EQ(Key("DL_PIC", "xsby"), "2");
  EXPECT_EQ(Key("DL_PIC", "bmby"), "1");
  EXPECT_EQ(Key("DL_PIC", "qccx"), "2");
  EXPECT_EQ(Key("DL_PIC", "zdyzbb"), "1");
  EXPECT_EQ(Key("SAVE", "type"), "4");
  // The page has no choice for this key; it must come through the save with the value from the
  // default file.
  EXPECT_EQ(Key("DL_PIC", "taobao_only"), G("假"));
  // Editing the page does not change the mirrored fields; they follow once the save has written
  // the matching key.
  EXPECT_FALSE(state.mirrored.downloadDescriptionPictures);
  EXPECT_EQ(state.mirrored.pictureFailurePolicy, 1);
  EXPECT_EQ(state.mirrored.formatVersion, 4);

  // What was saved loads back into the same page.
  SettingsState reloaded;
  LoadSettings(OptionsFile(), reloaded);
  EXPECT_EQ(reloaded.page.failureIndex, 0);
  EXPECT_EQ(reloaded.page.linkHandling, LinkHandling::Replace);
  EXPECT_TRUE(reloaded.page.dropSaleAliases);
  EXPECT_EQ(reloaded.page.format, FormatChoice::Version4);
}

TEST_F(SettingsTest, ALinkWithLineBreaksCannotAddASection) {
  // A pasted link that carries CR LF and a section line is stored on one line; the version
  // written after it goes to the real [SAVE] section and loads back.
  ASSERT_TRUE(EnsureOptionsFile(folder_.path()));
  SettingsState state;
  LoadSettings(OptionsFile(), state);
  state.page.linkHandling = LinkHandling::Replace;
  state.page.replacementLink = "http://shop.example/\r\n[SAVE]\r\ntype=4\r\n";
  state.page.format = FormatChoice::Version5;
  ASSERT_TRUE(SaveSettings(OptionsFile(), state).completed);

  // Each CR LF between two pieces became one space, and the one at the end left nothing.
  EXPECT_EQ(Key("DL_PIC", "qcllr"), "http://shop.example/ [SAVE] type=4");
  EXPECT_EQ(Key("SAVE", "type"), "5");
  const std::string file = ReadFile(OptionsFile());
  // The first and the last match are the same position, so the section line occurs once. The
  // "[SAVE]" inside the link follows a space, not a line break, and does not match.
  EXPECT_EQ(file.find("\r\n[SAVE]\r\n"), file.rfind("\r\n[SAVE]\r\n")) << "one [SAVE] section";
  SettingsState reloaded;
  LoadSettings(OptionsFile(), reloaded);
  EXPECT_EQ(reloaded.mirrored.formatVersion, 5);
  EXPECT_EQ(reloaded.page.replacementLink, "http://shop.example/ [SAVE] type=4");
}

TEST_F(SettingsTest, EmptyComboStopsAfterDownload) {
  ASSERT_TRUE(EnsureOptionsFile(folder_.path()));
  SettingsState state;
  LoadSettings(OptionsFile(), state);
  state.page.downloadPictures = false;
  // No selection means index -1 together with an empty text; both are set so that the page is in
  // the state of an empty combo.
  state.page.failureIndex = -1;
  state.page.failureText.clear();
  state.page.linkHandling = LinkHandling::Remove;
  // These later choices differ from the file, so a save that ran past the stop would change the
  // keys checked below.
  state.page.trimLongSaleNames = true;
  state.page.format = FormatChoice::Version4;

  const SaveOutcome outcome = SaveSettings(OptionsFile(), state);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.notice, (Notice{"", G("请设置图片下载失败处理方式")}));
  EXPECT_EQ(Key("DL_PIC", "download"), G("假"));
  // The download step was finished, so its mirrored field has followed, while the format version
  // below still has its loaded value.
  EXPECT_FALSE(state.mirrored.downloadDescriptionPictures);
  // Nothing after download was written.
  EXPECT_EQ(Key("DL_PIC", "qcl"), "1");
  EXPECT_EQ(Key("DL_PIC", "zly"), "2");
  EXPECT_EQ(Key("SAVE", "type"), "5");
  EXPECT_EQ(state.mirrored.formatVersion, 5);
}

TEST_F(SettingsTest, ReplacementWithoutLinkStopsAfterQcl) {
  ASSERT_TRUE(EnsureOptionsFile(folder_.path()));
  // The default file has an empty qcllr. With an old link in place, a skipped write can be told
  // from a write of the empty text.
  ASSERT_TRUE(WriteProfileString(OptionsFile(), "DL_PIC", "qcllr", "http://old.example/"));
  SettingsState state;
  LoadSettings(OptionsFile(), state);
  state.page.downloadPictures = false;
  SelectFailureItem(state.page, 1);
  state.page.linkHandling = LinkHandling::Replace;
  state.page.replacementLink.clear();
  state.page.dropSaleProperties = true;
  state.page.format = FormatChoice::Version4;

  const SaveOutcome outcome = SaveSettings(OptionsFile(), state);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.notice, (Notice{"", G("请填写待替换链接！")}));
  EXPECT_EQ(Key("DL_PIC", "download"), G("假"));
  EXPECT_EQ(Key("DL_PIC", "fall"), "2");
  // Nothing is rolled back: the choice to replace is already stored when the missing link is
  // noticed.
  EXPECT_EQ(Key("DL_PIC", "qcl"), "3");
  EXPECT_EQ(state.mirrored.pictureFailurePolicy, 2);
  // The link and everything after it stay as they were.
  EXPECT_EQ(Key("DL_PIC", "qcllr"), "http://old.example/");
  EXPECT_EQ(Key("DL_PIC", "xsby"), "2");
  // The default file has no bmby line and a full save always writes one, so its absence shows that
  // the check boxes were not reached.
  EXPECT_EQ(Key("DL_PIC", "bmby"), std::nullopt);
  EXPECT_EQ(Key("SAVE", "type"), "5");
  EXPECT_EQ(state.mirrored.formatVersion, 5);
}

TEST_F(SettingsTest, UnknownComboTextWritesNoFallAndGoesOn) {
  ASSERT_TRUE(EnsureOptionsFile(folder_.path()));
  SettingsState state;
  LoadSettings(OptionsFile(), state);
  // Only the text changes; the index still points to a valid item. That fall is not written shows
  // that the text decides.
  state.page.failureText = G("别的");
  state.page.linkHandling = LinkHandling::Remove;
  const SaveOutcome outcome = SaveSettings(OptionsFile(), state);
  EXPECT_TRUE(outcome.completed);
  // This is the value from the default file, and the mirrored policy also keeps its loaded 3.
  EXPECT_EQ(Key("DL_PIC", "fall"), "3");
  EXPECT_EQ(state.mirrored.pictureFailurePolicy, 3);
  // The later steps still ran: qcl went from 1 to 2. An unknown text skips one key, whereas an
  // empty one ends the save.
  EXPECT_EQ(Key("DL_PIC", "qcl"), "2");
}

TEST_F(SettingsTest, HandEditedFileSurvivesASave) {
  WriteOptions(
      "; my notes — keep them\r\n"
      "[DL_PIC]\r\n"
      "download=真\r\n"
      "mykey=mine\r\n"
      "fall=3\r\n"
      "\r\n"
      "[Other]\r\n"
      "keep=这个\r\n"
      "[SAVE]\r\n"
      "type=5\r\n"
      "; trailing comment\r\n");
  SettingsState state;
  LoadSettings(OptionsFile(), state);
  state.page.format = FormatChoice::Version4;
  ASSERT_TRUE(SaveSettings(OptionsFile(), state).completed);
  // Existing keys change in place, while comments, unknown keys and other sections stay. Missing
  // keys are added after the section's last key, before the blank line, in the order they are
  // saved. qcl becomes 2 because its absence loaded as Remove, and no qcllr line appears because
  // only Replace needs a link.
  EXPECT_EQ(ReadFile(OptionsFile()), G("; my notes — keep them\r\n"
                                       "[DL_PIC]\r\n"
                                       "download=真\r\n"
                                       "mykey=mine\r\n"
                                       "fall=3\r\n"
                                       "qcl=2\r\n"
                                       "zly=2\r\n"
                                       "xsby=2\r\n"
                                       "bmby=2\r\n"
                                       "qccx=2\r\n"
                                       "zdyzbb=2\r\n"
                                       "\r\n"
                                       "[Other]\r\n"
                                       "keep=这个\r\n"
                                       "[SAVE]\r\n"
                                       "type=4\r\n"
                                       "; trailing comment\r\n"));
}

}  // namespace
}  // namespace pelgrane::app
