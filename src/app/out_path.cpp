#include "app/out_path.h"

#include "platform/utf8_path.h"

namespace pelgrane::app {

std::string OutPathAsChosen(std::string_view typed, const std::filesystem::path& workingFolder) {
  std::string path(typed);
  const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  if (path.find('.', nameStart) == std::string::npos) path += ".csv";
  const std::filesystem::path given = platform::PathFromUtf8(path);
  const std::filesystem::path absolute = given.is_absolute() ? given : workingFolder / given;
  return platform::Utf8FromPath(absolute.lexically_normal());
}

}  // namespace pelgrane::app
