/*
 * Turns the changes of each item into tab-separated lines and adds up their counts.
 */
#include "rules/changes_list.h"

#include <algorithm>

namespace pelgrane::rules {

std::string ChangesListPathFor(const std::string& packagePath) { return packagePath + ".changes.txt"; }

std::string ChangesListFile(const std::vector<ItemChanges>& items) {
  // A tab or line end inside a title would break the line apart.
  const auto flat = [](std::string text) {
    // One space for each character, so a CR LF inside a title becomes two spaces.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return text;
  };
  std::string file = "\xEF\xBB\xBF";
  for (const ItemChanges& item : items) {
    for (const FieldChange& field : item.fields) {
      // The field's name is not flattened, so it must hold no tab or line end itself.
      file += flat(item.itemId) + '\t' + field.field + '\t' + flat(field.change) + "\r\n";
    }
  }
  return file;
}

ChangeCounts CountChanges(const std::vector<ItemChanges>& items) {
  ChangeCounts counts;
  for (const ItemChanges& item : items) {
    if (item.Changed()) ++counts.itemsChanged;
    // Words count even for an item that Changed() does not report as changed.
    counts.wordsFound += item.wordsFound;
  }
  return counts;
}

}  // namespace pelgrane::rules
