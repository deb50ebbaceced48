#pragma once
// The list of what the listing rules changed ("<package>.changes.txt"), beside the package
// like the failure list: a byte-order mark (Notepad then reads UTF-8), then
// "id<TAB>field<TAB>before → after" or the forbidden words found, CR LF, one line per item
// and field.
#include <string>
#include <vector>

#include "rules/record_rules.h"

namespace pelgrane::rules {

std::string ChangesListPathFor(const std::string& packagePath);

std::string ChangesListFile(const std::vector<ItemChanges>& items);

struct ChangeCounts {
  int itemsChanged = 0;
  int wordsFound = 0;
};

ChangeCounts CountChanges(const std::vector<ItemChanges>& items);

}  // namespace pelgrane::rules
