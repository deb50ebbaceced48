/*
 * Plays user events against a fresh AddressBox and checks the text it then shows. Mode, box text
 * and pasted addresses are the state these events share: the mode picks the hint, and pasted
 * addresses replace the single-item hint with a marker. Hints are compared as GBK text, so the
 * UTF-8 literals go through G first.
 */
#include <gtest/gtest.h>

#include "collect/collect_mode.h"
#include "collect_test_support.h"

namespace pelgrane::collect {
namespace {

using testing::G;

TEST(AddressBox, StartsInSingleItemModeWithItsHint) {
  AddressBox box;
  EXPECT_EQ(box.Mode(), CollectMode::SingleItem);
  EXPECT_EQ(box.Text(), G("请粘贴宝贝地址，双击可粘贴多个宝贝地址！"));
  EXPECT_TRUE(box.PastedAddresses().empty());
  EXPECT_EQ(CollectModeText(CollectMode::SingleItem), G("单品"));
  EXPECT_EQ(CollectModeText(CollectMode::List), G("列表"));
  EXPECT_EQ(CollectModeText(CollectMode::Shop), G("店铺"));
}

TEST(AddressBox, ModeChangeShowsTheNewModesHint) {
  struct Case {
    CollectMode from;
    CollectMode to;
    std::string pasted;
    std::string expected;  // UTF-8
  };
  const Case cases[] = {
      {CollectMode::SingleItem, CollectMode::List, "", "请粘贴列表地址"},
      {CollectMode::List, CollectMode::Shop, "", "请粘贴店铺地址"},
      {CollectMode::List, CollectMode::SingleItem, "", "请粘贴宝贝地址，双击可粘贴多个宝贝地址！"},
      {CollectMode::List, CollectMode::SingleItem, "http://a/1\r\nhttp://a/2", "已粘贴多行地址"},
  };
  for (const Case& c : cases) {
    AddressBox box;
    box.SetPastedAddresses(c.pasted);
    box.SetCollectMode(c.from);
    // "typed" goes in after the first mode change, so a hint found at the end can only come from
    // the second. In the row that starts in SingleItem the first call changes nothing, as the box
    // is already in that mode.
    box.SetText("typed");
    box.SetCollectMode(c.to);
    EXPECT_EQ(box.Text(), G(c.expected)) << c.expected;
    EXPECT_EQ(box.Mode(), c.to);
  }
}

TEST(AddressBox, ChoosingTheCurrentModeAgainLeavesTheBoxAlone) {
  AddressBox box;
  box.SetCollectMode(CollectMode::Shop);
  box.SetText("https://shop1.example/");
  box.SetCollectMode(CollectMode::Shop);
  EXPECT_EQ(box.Text(), "https://shop1.example/");
}

TEST(AddressBox, PressRemovesHintsButNotThePastedMarkerOrAnAddress) {
  struct Case {
    std::string text;
    bool emptied;
  };
  // Only the whole text of a hint counts: one space after the shop hint makes it ordinary text,
  // which a press keeps.
  const Case cases[] = {
      {G("请粘贴宝贝地址，双击可粘贴多个宝贝地址！"), true},
      {G("请粘贴列表地址"), true},
      {G("请粘贴店铺地址"), true},
      {G("已粘贴多行地址"), false},
      {"http://item.example/item.htm?id=1", false},
      {G("请粘贴店铺地址") + " ", false},
  };
  for (const Case& c : cases) {
    AddressBox box;
    box.SetText(c.text);
    box.OnLeftButtonPressed();
    EXPECT_EQ(box.Text().empty(), c.emptied) << text::GbkToUtf8(c.text);
  }
}

TEST(AddressBox, LeavingTheEmptiedBoxPutsTheModesHintBack) {
  AddressBox box;
  // The new box still holds its hint, so this press is what empties it.
  box.OnLeftButtonPressed();
  ASSERT_TRUE(box.Text().empty());
  box.OnFocusLost();
  EXPECT_EQ(box.Text(), G("请粘贴宝贝地址，双击可粘贴多个宝贝地址！"));

  box.SetCollectMode(CollectMode::List);
  box.SetText("");
  box.OnFocusLost();
  EXPECT_EQ(box.Text(), G("请粘贴列表地址"));

  box.SetText(" ");  // not empty: stays
  box.OnFocusLost();
  EXPECT_EQ(box.Text(), " ");
}

TEST(AddressBox, AcceptingTheEditorReplacesPastedAddresses) {
  AddressBox box;
  // Blank and spaces-only lines go, and so does the last line break: four lines come down to two
  // addresses joined by one CR LF.
  box.AcceptMultiAddress("http://a/1\r\n\r\n  \r\nhttp://a/2\r\n");
  EXPECT_EQ(box.PastedAddresses(), "http://a/1\r\nhttp://a/2");
  EXPECT_EQ(box.Text(), G("已粘贴多行地址"));

  EXPECT_EQ(box.OnDoubleClick(), BoxAction::OpenMultiAddressEditor);
  box.SetPastedAddresses(" http://a/1\r\nhttp://a/2  ");
  EXPECT_EQ(box.MultiAddressEditorText(), "http://a/1\r\nhttp://a/2");

  // An empty editor empties the pasted addresses; the box keeps its text.
  box.SetText("http://a/3");
  // Spaces alone count as an empty editor.
  box.AcceptMultiAddress("   ");
  EXPECT_TRUE(box.PastedAddresses().empty());
  EXPECT_EQ(box.Text(), "http://a/3");
}

}  // namespace
}  // namespace pelgrane::collect
