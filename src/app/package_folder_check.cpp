#include "app/package_folder_check.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/utf8_sequence.h"
#include "text/charset.h"

namespace pelgrane::app {

namespace {

// "U+00F1" for a character, "0xE9" for a byte that is no UTF-8 at all.
std::string CharacterLabel(std::string_view sequence, bool wellFormed) {
  char label[16];
  char32_t value = 0;
  if (wellFormed && platform::Utf8SequenceLength(sequence, 0, value) != 0) {
    std::snprintf(label, sizeof label, "U+%04X", static_cast<unsigned>(value));
  } else {
    std::snprintf(label, sizeof label, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(sequence[0])));
  }
  return label;
}

// The first character of `path` that does not come back unchanged from GBK, and whether it is
// well-formed UTF-8; nothing when every character does.
std::optional<std::pair<std::string_view, bool>> FirstNonGbkCharacter(std::string_view path) {
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t length = platform::Utf8SequenceLength(path, pos);
    const bool wellFormed = length != 0;
    const std::string_view character = path.substr(pos, wellFormed ? length : platform::Utf8InvalidLength(path, pos));
    pos += character.size();
    if (!wellFormed || text::GbkToUtf8(text::Utf8ToGbk(character)) != character) {
      return std::make_pair(character, wellFormed);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Notice> PictureFolderProblem(std::string_view pictureFolder) {
  const auto notice = [&](const std::string& problem, const std::string& remedy) {
    return Notice{text::Utf8ToGbk("提示"), text::Utf8ToGbk("数据包的保存路径里有" + problem + "：\n") +
                                               text::Utf8ToGbk(pictureFolder) +
                                               text::Utf8ToGbk("\n请另选一个路径里没有" + remedy + "的保存位置。")};
  };
  if (pictureFolder.find('"') != std::string_view::npos) {
    return notice("英文双引号（\"），描述里图片地址的引号会被它截断", "双引号");
  }
  if (const auto found = FirstNonGbkCharacter(pictureFolder)) {
    return notice("GBK编码没有的字符 " + CharacterLabel(found->first, found->second) +
                      "（下面显示为“?”），描述里的图片地址要用GBK编码写，图片会找不到",
                  "这个字符");
  }
  return std::nullopt;
}

}  // namespace pelgrane::app
