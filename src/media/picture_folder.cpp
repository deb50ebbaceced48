/*
 * Turns an item's title into a folder name and joins it to the run's picture folder, once as a
 * disk path and once as GBK text. MakeFolderName builds both encodings in a single walk, so a
 * character is kept or dropped in both alike.
 */
#include "media/picture_folder.h"

#include "platform/utf8_path.h"
#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::media {

namespace {

bool IsRemovedFromFolderName(char c) {
  switch (c) {
    case '/':
    case '\\':
    case '.':
    case '%':
    case ' ':
    case ':':
    case '\t':
    case '*':
    case '?':
    case '"':
    case '>':
    case '<':
    case '|':
    case '\0':
      return true;
    default:
      return false;
  }
}

struct FolderName {
  std::string gbk;
  std::string utf8;
};

FolderName MakeFolderName(std::string_view title) {
  FolderName name;
  for (std::size_t pos = 0; pos < title.size();) {
    const std::size_t length = text::GbkCharLength(title, pos);
    const std::string_view character = title.substr(pos, length);
    pos += length;
    if (length == 1 && IsRemovedFromFolderName(character[0])) continue;
    const std::string utf8 = text::GbkToUtf8(character);
    // A broken double-byte pair may decode to a replacement mark plus its second byte; a
    // separator or NUL must not reach the file name that way.
    if (utf8.find_first_of(std::string_view("/\0", 2)) != std::string::npos) continue;
    // Tested before either string grows, so no character is split. Characters of three UTF-8 bytes
    // fit 85 times (255 bytes); the 86th ends the walk, and nothing after it is taken.
    if (name.utf8.size() + utf8.size() > kMaxFileNameBytes) break;
    name.gbk += character;
    name.utf8 += utf8;
  }
  return name;
}

}  // namespace

std::string SanitiseFolderName(std::string_view title) { return MakeFolderName(title).gbk; }

PicturePlace ItemPictureFolder(const std::string& pictureFolder, std::string_view title) {
  const FolderName name = MakeFolderName(title);
  PicturePlace place{platform::PathFromUtf8(pictureFolder), text::Utf8ToGbk(pictureFolder)};
  // With an empty name the reference must stay bare, or it would end in "/".
  if (!name.gbk.empty()) {
    place.disk /= platform::PathFromUtf8(name.utf8);
    place.reference += "/" + name.gbk;
  }
  return place;
}

}  // namespace pelgrane::media
