/*
 * Builds one picture entry by appending to the name, which is not checked: position 2 in version 5
 * gives the name followed by ":1:2:|;".
 */
#include "package/picture_entry.h"

namespace pelgrane::package {

std::string FormatMainPictureEntry(std::string_view name, std::size_t position, int formatVersion) {
  std::string entry(name);
  entry += formatVersion == 4 ? ":0:" : ":1:";
  entry += std::to_string(position);
  entry += ":|;";
  return entry;
}

std::string FormatSalePictureEntry(std::string_view name, std::string_view pidVid, int formatVersion) {
  std::string entry(name);
  entry += formatVersion == 4 ? ":1:0:" : ":2:0:";
  entry += pidVid;
  entry += "|;";
  return entry;
}

}  // namespace pelgrane::package
