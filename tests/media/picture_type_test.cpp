/*
 * Checks how downloaded bytes are recognised as a picture type and when they count as a failed
 * download. The leading bytes become a hex text, which PictureType compares with its known
 * beginnings, while IsFailedPicture judges the content separately.
 */
#include "media/picture_type.h"

#include <gtest/gtest.h>

#include <string>

namespace pelgrane::media {
namespace {

// Builds the string byte by byte because one made from a plain literal would end at the first zero
// byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes += static_cast<char>(v);
  return bytes;
}

TEST(PictureSignatureTest, ZeroIsTwoDigitsOthersHaveNoLeadingZero) {
  // 0x0A gives "A", 0x00 gives "00" and 0x01 gives "1". The text is therefore ambiguous: the byte
  // 0x11 and the pair 01 01 both read "11".
  EXPECT_EQ(PictureSignature(Bytes({0x89, 0x50, 0x0A, 0x00, 0x01})), "8950A001");
  EXPECT_EQ(PictureSignature(std::string(12, 'A')), "41414141414141414141");  // ten bytes only
  EXPECT_EQ(PictureSignature(""), "");
}

// When no rule fits, the type is the signature cut to ten characters plus ".JPG". The cursor's 00
// 00 02 00 01 00 20 20 reads "00002001002020" and is cut to "0000200100".
TEST(PictureTypeTest, FirstFittingRuleWins) {
  const struct {
    const char* name;
    std::string bytes;
    std::string type;
  } cases[] = {
      {"jpeg", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'}), "jpg"},
      {"png", Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), "png"},
      {"gif89a", "GIF89a\x01", "gif"},
      {"gif87a", "GIF87a\x01", "gif"},
      {"bmp", "BM\x36\x00", "bmp"},
      {"tiff big-endian", Bytes({'M', 'M', 0x00, 0x2A}), "tiff"},
      {"tiff little-endian", Bytes({'I', 'I', 0x2A, 0x00}), "tiff"},
      // A usual icon (00 00 01 00 01 00 20 20) fits through the second text of its row.
      {"ico", Bytes({0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x20, 0x20, 0x00, 0x00}), "ico"},
      // A cursor's first text begins with "0" in a way no signature can: it falls through.
      {"cursor never fits", Bytes({0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x20, 0x20}), "0000200100.JPG"},
      {"tga through 00 00 10 00 00", Bytes({0x00, 0x00, 0x10, 0x00, 0x00, 0x07}), "tga"},
      {"tga first text never fits", Bytes({0x00, 0x00, 0x02, 0x00, 0x00}), "000020000.JPG"},
      {"pcx never fits", Bytes({0x0A, 0x05, 0x01}), "A51.JPG"},
      {"iff", "FORM\x00\x01", "iff"},
      {"ani", "RIFF\x10\x20", "ani"},
      {"html error page", "<html><head>", "3C68746D6C.JPG"},
      {"empty", "", ".JPG"},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureType(c.bytes), c.type) << c.name;
}

TEST(IsFailedPictureTest, EmptyBlankGifOr404BeforeTheFirstZero) {
  std::string almostBlank(BlankGif());
  almostBlank[45] = 0x55;  // one byte of the picture data differs
  // The explicit lengths 7 and 8 below keep the bytes behind the embedded zero in the string.
  const struct {
    const char* name;
    std::string bytes;
    bool failed;
  } cases[] = {
      {"empty", "", true},
      {"blank gif", std::string(BlankGif()), true},
      {"gif differing in one byte", almostBlank, false},
      {"blank gif with one byte more", std::string(BlankGif()) + "x", false},
      {"html 404 page", "<html><title>404 Not Found</title></html>", true},
      {"404 after a zero byte", std::string("\xFF\xD8\x00 404", 7), false},
      {"404 before a zero byte", std::string("404\x00rest", 8), true},
      {"a picture", "\xFF\xD8\xFF\xE0 data", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFailedPicture(c.bytes), c.failed) << c.name;
  EXPECT_EQ(BlankGif().size(), 49u);
  // The blank GIF still has a valid type, so the type alone can't reveal a failed download.
  EXPECT_EQ(PictureType(BlankGif()), "gif");
}

}  // namespace
}  // namespace pelgrane::media
