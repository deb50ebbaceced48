#pragma once
// "更改": turning the path chosen in the save dialog into the save-path box text and the
// package folder and base name the next run writes to.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/notice.h"

namespace pelgrane::app {

// The separator of this machine's paths ("/" here, "\" on Windows).
inline constexpr char kNativeSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

struct SavePathChoice {
  std::string boxText;           // what the save-path box shows afterwards
  std::string packageFolder;     // up to and including the last separator
  std::string packageBaseName;   // file name without its last "." and what follows
  std::optional<Notice> notice;  // "请检查文件名是否正确！" when the base name is refused
};

// The path as the dialog returned it (a file-system path: UTF-8 here), split at the last
// `separator` or "/" (which every system takes). A path without
// any "." gets ".csv". An empty base name, or one of dots only, empties the box and brings the
// notice.
SavePathChoice ChooseSavePath(std::string_view chosenPath, char separator = kNativeSeparator);

}  // namespace pelgrane::app
