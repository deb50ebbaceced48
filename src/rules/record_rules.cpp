/*
 * Changes one item's record by the listing rules and lists what changed or was found. Apply runs
 * four steps over the same record and the same ItemChanges: title, prices and stock, forbidden
 * words, fixed columns. No step touches a record field that another one writes, so their order
 * decides only the order of the list. Record text is GBK while the list is UTF-8, hence the
 * conversion on the way into an entry.
 */
#include "rules/record_rules.h"

#include <algorithm>

#include "rules/price_rule.h"
#include "rules/sku_field.h"
#include "rules/title_rule.h"
#include "text/charset.h"

namespace pelgrane::rules {
namespace {

const std::string kArrow = " → ";

std::string Utf8(std::string_view gbk) { return text::GbkToUtf8(gbk); }

// A set amount wins over a cap. With a cap of 100, "250" becomes "100" and "80" stays.
std::string StockText(const std::string& stock, const StockRule& rule) {
  if (rule.set) return std::to_string(*rule.set);
  // The length and digit tests must come before std::stoll, which throws on text that is no number
  // or is too large. Such stock is kept as it is.
  if (rule.cap && !stock.empty() && stock.size() <= 18 && stock.find_first_not_of("0123456789") == std::string::npos &&
      std::stoll(stock) > *rule.cap) {
    return std::to_string(*rule.cap);
  }
  return stock;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
  return text;
}

// Equal texts add no entry, so callers can assign the new value without comparing first.
void Note(ItemChanges& changes, const char* field, const std::string& before, const std::string& after) {
  if (before != after) changes.fields.push_back({field, Utf8(before) + kArrow + Utf8(after), true});
}

}  // namespace

bool ItemChanges::Changed() const {
  // A record whose forbidden words were only reported counts as unchanged, although its list is
  // not empty.
  return std::any_of(fields.begin(), fields.end(), [](const FieldChange& field) { return field.changed; });
}

// finder_ is built from rules_, not from the moved-from parameter, so rules_ must stay declared
// before finder_ in the class.
RecordRules::RecordRules(ListingRules rules) : rules_(std::move(rules)), finder_(rules_.words.words) {}

ItemChanges RecordRules::Apply(package::ItemRecord& record) const {
  ItemChanges changes;
  changes.itemId = record.num_id;
  if (rules_.Empty()) return changes;
  ApplyTitle(record, changes);
  ApplyPrices(record, changes);
  ApplyWords(record, changes);
  ApplyColumns(record, changes);
  return changes;
}

void RecordRules::ApplyTitle(package::ItemRecord& record, ItemChanges& changes) const {
  const TitleRule& rule = rules_.title;
  const std::string before = ReadableTitle(record.title);
  std::string title = ReplaceAndFrame(before, rule);
  // The scan runs on the framed title, so words in the prefix or suffix, or formed by a
  // replacement, are found too. Cutting follows it, so that removal can first bring the title
  // under the limit.
  const WordFinder::Scan scan = finder_.ScanText(title, rules_.words.action == WordAction::Remove);
  title = scan.text;
  bool cut = false;
  // The limit counts the bytes of the readable title; doubling its quotes afterwards can make the
  // stored text longer.
  if (rule.maxBytes && title.size() > *rule.maxBytes) {
    title = std::string(CutToGbkBytes(title, *rule.maxBytes));
    cut = true;
  }
  // Comparing the readable forms leaves the record's own quoting alone when no rule changed the
  // title.
  if (title != before) {
    std::string change = Utf8(before) + kArrow + Utf8(title);
    if (cut) change += "（超过 " + std::to_string(*rule.maxBytes) + " 字节，已截断）";
    changes.fields.push_back({"宝贝名称", std::move(change), true});
    record.title = RecordTitle(title);
  }
  if (!scan.found.empty()) {
    changes.wordsFound += static_cast<int>(scan.found.size());
    const bool removed = rules_.words.action == WordAction::Remove;
    // Marked as not changed because a removal already shows in the before-and-after entry above.
    changes.fields.push_back(
        {"宝贝名称", "违禁词：" + Utf8(FoundWordsText(scan.found)) + (removed ? "（已删除）" : "（仅列出）"), false});
  }
}

void RecordRules::ApplyPrices(package::ItemRecord& record, ItemChanges& changes) const {
  const PriceRule& price = rules_.price;
  const StockRule& stock = rules_.stock;
  if (price.active) {
    const std::string after = AdjustPriceText(record.price, price);
    Note(changes, "宝贝价格", record.price, after);
    record.price = after;
  }
  if (stock.set || stock.cap) {
    const std::string after = StockText(record.num, stock);
    Note(changes, "宝贝数量", record.num, after);
    record.num = after;
  }
  if (record.skuProps.empty() || (!price.active && !stock.set && !stock.cap)) return;
  // Both helpers return their input when their rule is off, so a rule for stock alone leaves the
  // SKU prices byte for byte, and the reverse.
  const std::string after = RewriteSkuAmounts(record.skuProps, [&](const SkuAmounts& sku) {
    return SkuAmounts{AdjustPriceText(sku.price, price), StockText(sku.stock, stock)};
  });
  if (after == record.skuProps) return;
  std::vector<std::string> pricesBefore, pricesAfter, stocksBefore, stocksAfter;
  // Both passes use the same reader, and a rewrite keeps the entries in place, so position n is
  // the same SKU before and after. The lists serve only the message.
  for (const SkuAmounts& sku : ReadSkuAmounts(record.skuProps)) {
    pricesBefore.push_back(sku.price);
    stocksBefore.push_back(sku.stock);
  }
  for (const SkuAmounts& sku : ReadSkuAmounts(after)) {
    pricesAfter.push_back(sku.price);
    stocksAfter.push_back(sku.stock);
  }
  std::string change;
  if (pricesBefore != pricesAfter) change = "价格 " + Joined(pricesBefore) + kArrow + Joined(pricesAfter);
  if (stocksBefore != stocksAfter) {
    change += (change.empty() ? "" : "；") + std::string("库存 ") + Joined(stocksBefore) + kArrow + Joined(stocksAfter);
  }
  changes.fields.push_back({"销售属性组合", change, true});
  record.skuProps = after;
}

void RecordRules::ApplyWords(package::ItemRecord& record, ItemChanges& changes) const {
  if (finder_.Empty()) return;
  const bool remove = rules_.words.action == WordAction::Remove;
  // The title is not in this table because ApplyTitle has to scan it before cutting. The markup
  // flag picks the scanner.
  struct Place {
    std::string package::ItemRecord::*field;
    const char* name;
    bool markup;
  };
  for (const Place& place : {Place{&package::ItemRecord::subtitle, "宝贝卖点", false},
                             Place{&package::ItemRecord::description, "宝贝描述", true},
                             Place{&package::ItemRecord::wireless_desc, "无线详情", true}}) {
    std::string& field = record.*place.field;
    WordFinder::Scan scan = place.markup ? finder_.ScanMarkup(field, remove) : finder_.ScanText(field, remove);
    if (scan.found.empty()) continue;
    changes.wordsFound += static_cast<int>(scan.found.size());
    changes.fields.push_back(
        {place.name, "违禁词：" + Utf8(FoundWordsText(scan.found)) + (remove ? "（已删除）" : "（仅列出）"), remove});
    // When words are only reported, the field is not assigned and keeps its bytes.
    if (remove) field = std::move(scan.text);
  }
}

void RecordRules::ApplyColumns(package::ItemRecord& record, ItemChanges& changes) const {
  // The rule's value replaces whatever the column held, including an empty one.
  if (const auto& postage = rules_.package.postageId) {
    Note(changes, "邮费模版ID", record.postage_id, *postage);
    record.postage_id = *postage;
  }
  if (const auto& sellerCids = rules_.package.sellerCids) {
    Note(changes, "店铺类目", record.seller_cids, *sellerCids);
    record.seller_cids = *sellerCids;
  }
}

}  // namespace pelgrane::rules
