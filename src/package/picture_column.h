#pragma once
// Reading the `picture` column back: a run of entries, each ending "|;", each beginning with
// the picture's 32-digit name and a ":". The kinds after the name (main picture or
// sale-property picture, 4.x or 5.x form) are not told apart here: a 5.x package may hold
// 4.x-form sale-property entries when the layout choice changed during the run.
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::package {

struct PictureColumnEntry {
  std::string text;  // the entry without its closing "|;"
  std::string name;  // the 32-digit name; empty when the entry is not well formed
};

std::vector<PictureColumnEntry> ReadPictureColumn(std::string_view column);

}  // namespace pelgrane::package
