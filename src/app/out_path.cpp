#include "app/out_path.h"

namespace pelgrane::app {

std::string OutPathAsChosen(std::string_view typed, const std::filesystem::path& workingFolder) {
  std::string path(typed);
  const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  if (path.find('.', nameStart) == std::string::npos) path += ".csv";
  const std::filesystem::path given(path);
  const std::filesystem::path absolute = given.is_absolute() ? given : workingFolder / given;
  return absolute.lexically_normal().string();
}

}  // namespace pelgrane::app
