#include "engine/picture_leftovers.h"

#include <cctype>
#include <set>
#include <string_view>

#include "platform/utf8_path.h"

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

bool IsTbiPictureName(std::string_view name) {
  if (name.size() != kNameLength) return false;
  for (const char c : name) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

int RemoveUnlistedTbiPictures(const std::filesystem::path& pictureFolder, const std::vector<std::string>& written,
                              const std::vector<std::string>& rows) {
  const std::set<std::string, std::less<>> listed = ListedNames(rows);
  int removed = 0;
  for (const std::string& name : std::set<std::string>(written.begin(), written.end())) {
    // The names come from a file on disk: only the form the run gives its pictures names a file.
    if (!IsTbiPictureName(name) || listed.find(name) != listed.end()) continue;
    const std::filesystem::path file = pictureFolder / platform::PathFromUtf8(name + ".tbi");
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) continue;
    if (std::filesystem::remove(file, error)) ++removed;
  }
  return removed;
}

}  // namespace pelgrane::engine
