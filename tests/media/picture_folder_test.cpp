#include "media/picture_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "media_test_support.h"
#include "platform/utf8_path.h"

namespace pelgrane::media {
namespace {

using testing::G;
using testing::U;

std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(SanitiseFolderNameTest, RemovesTheListedCharactersOnly) {
  const struct {
    const char* name;
    std::string title;
    std::string folder;
  } cases[] = {
      {"separators, dot and colon", "A/B.C:D", "ABCD"},
      {"every listed character", "a/b\\c.d%e f:g\th*i?j\"k>l<m|n", "abcdefghijklmn"},
      {"doubled quotes vanish", G("新款\"\"连衣裙\"\""), G("新款连衣裙")},
      {"full-width space and other marks stay", G("夏装　女-2016(新)"), G("夏装　女-2016(新)")},
      // Second bytes 0x5C ("\") and 0x7C ("|") belong to their characters.
      {"double-byte characters kept whole", G("乗亅"), G("乗亅")},
      {"nothing but removed characters", "../..", ""},
      {"empty", "", ""},
      {"NUL removed", std::string("a\0b", 3), "ab"},
      // A broken pair would decode to a replacement mark and a "/": it is dropped.
      {"broken pair never yields a separator", "x\x81/y", "xy"},
      // Within 255 bytes of UTF-8, by whole characters: 1 + 84 * 3 = 253.
      {"long title cut by whole characters", "a" + Repeat(G("中"), 100), "a" + Repeat(G("中"), 84)},
      {"ASCII cut at 255", std::string(300, 'x'), std::string(255, 'x')},
  };
  for (const auto& c : cases) {
    const std::string folder = SanitiseFolderName(c.title);
    EXPECT_EQ(folder, c.folder) << c.name;
    EXPECT_LE(U(folder).size(), kMaxFileNameBytes) << c.name;
  }
}

TEST(ItemPictureFolderTest, DiskNameIsUtf8AndReferenceIsGbk) {
  const PicturePlace place = ItemPictureFolder("/pkg/csv1/图片", G("连衣裙 A/B"));
  EXPECT_EQ(place.disk, platform::PathFromUtf8("/pkg/csv1/图片/连衣裙AB"));
  EXPECT_EQ(place.reference, G("/pkg/csv1/图片/连衣裙AB"));

  // A title made only of removed characters puts the pictures into the picture folder itself.
  const PicturePlace bare = ItemPictureFolder("/pkg/csv1", "./:");
  EXPECT_EQ(bare.disk, std::filesystem::path("/pkg/csv1"));
  EXPECT_EQ(bare.reference, "/pkg/csv1");
}

}  // namespace
}  // namespace pelgrane::media
