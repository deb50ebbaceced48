#include "engine/picture_leftovers.h"

#include <cctype>
#include <set>
#include <string_view>

namespace pelgrane::engine {

namespace {

constexpr std::size_t kNameLength = 32;

// Every run of exactly 32 hex digits followed by ":" in the rows: the picture names they list
// (anything else that happens to look like one only keeps a file).
std::set<std::string, std::less<>> ListedNames(const std::vector<std::string>& rows) {
  std::set<std::string, std::less<>> names;
  for (const std::string& row : rows) {
    std::size_t run = 0;
    for (std::size_t at = 0; at < row.size(); ++at) {
      const unsigned char c = static_cast<unsigned char>(row[at]);
      if (std::isxdigit(c)) {
        ++run;
        continue;
      }
      if (c == ':' && run == kNameLength) names.insert(row.substr(at - kNameLength, kNameLength));
      run = 0;
    }
  }
  return names;
}

}  // namespace

int RemoveUnlistedTbiPictures(const std::filesystem::path& pictureFolder, const std::vector<std::string>& rows) {
  const std::set<std::string, std::less<>> listed = ListedNames(rows);
  std::vector<std::filesystem::path> unlisted;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(pictureFolder, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::filesystem::path& file = it->path();
    if (file.extension() != ".tbi" || !it->is_regular_file(error)) continue;
    const std::string stem = file.stem().string();
    if (stem.size() == kNameLength && listed.find(stem) == listed.end()) unlisted.push_back(file);
  }
  int removed = 0;
  for (const std::filesystem::path& file : unlisted) {
    std::error_code ignored;
    if (std::filesystem::remove(file, ignored)) ++removed;
  }
  return removed;
}

}  // namespace pelgrane::engine
