#include "app/out_path.h"

#include "platform/utf8_path.h"

namespace pelgrane::app {

std::string OutPathAsChosen(std::string_view typed, const std::filesystem::path& workingFolder) {
  std::string path(typed);
  // The file name as this system splits the path (Windows: after a backslash as well as "/").
  if (platform::Utf8FromPath(platform::PathFromUtf8(path).filename()).find('.') == std::string::npos) path += ".csv";
  const std::filesystem::path given = platform::PathFromUtf8(path);
  const std::filesystem::path absolute = given.is_absolute() ? given : workingFolder / given;
  return platform::Utf8FromPath(absolute.lexically_normal());
}

}  // namespace pelgrane::app
