#pragma once
// The listing rules applied to one item's record before its row is rendered, the same for
// both layouts, with every change listed.
#include <string>
#include <vector>

#include "package/item_record.h"
#include "rules/forbidden_words.h"
#include "rules/listing_rules.h"

namespace pelgrane::rules {

struct FieldChange {
  std::string field;    // the column's Chinese name (UTF-8)
  std::string change;   // "before → after", or the forbidden words found (UTF-8)
  bool changed = true;  // false: words only listed, the field as it was
};

struct ItemChanges {
  std::string itemId;
  std::vector<FieldChange> fields;
  int wordsFound = 0;  // occurrences, removed or listed

  bool Changed() const;
};

class RecordRules {
 public:
  explicit RecordRules(ListingRules rules);

  ItemChanges Apply(package::ItemRecord& record) const;

  const ListingRules& Rules() const { return rules_; }
  const WordFinder& Words() const { return finder_; }

 private:
  void ApplyTitle(package::ItemRecord& record, ItemChanges& changes) const;
  void ApplyPrices(package::ItemRecord& record, ItemChanges& changes) const;
  void ApplyWords(package::ItemRecord& record, ItemChanges& changes) const;
  void ApplyColumns(package::ItemRecord& record, ItemChanges& changes) const;

  ListingRules rules_;
  WordFinder finder_;
};

}  // namespace pelgrane::rules
