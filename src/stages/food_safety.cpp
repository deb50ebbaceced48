/*
 * Turns the food attributes of a GBK attribute list into one "name:value;" text and takes their
 * entries out of the list. A list is handled as entries ended by ";", each opening with a label:
 * Entries splits it, Value gathers a label's values and WithoutEntries rebuilds the list without
 * them. The date functions read the production period and derive the stock dates from its end. The
 * context form at the end stores both results for the later stages.
 */
#include "stages/food_safety.h"

#include <array>
#include <charconv>
#include <chrono>
#include <vector>

#include "text/charset.h"
#include "text/gbk_search.h"
#include "text/markers.h"

namespace pelgrane::stages {

namespace {

// The labels are written in UTF-8 here and converted once, because the attribute list is GBK and
// is compared byte by byte.
struct Labels {
  std::string contact = text::Utf8ToGbk("厂家联系方式:");
  std::string designCode = text::Utf8ToGbk("产品标准号:");
  std::string factory = text::Utf8ToGbk("厂名:");
  std::string factorySite = text::Utf8ToGbk("厂址:");
  std::string foodAdditive = text::Utf8ToGbk("食品添加剂:");
  std::string mix = text::Utf8ToGbk("配料表:");
  std::string period = text::Utf8ToGbk("保质期:");
  std::string planStorage = text::Utf8ToGbk("储藏方法:");
  std::string licence = text::Utf8ToGbk("生产许可证编号:");
  std::string productionDate = text::Utf8ToGbk("生产日期:");
  std::string fruitKind = text::Utf8ToGbk("水果种类:");
  std::string until = text::Utf8ToGbk(" 至 ");
  std::string fullWidthComma = text::Utf8ToGbk("，");
  std::string yearMark = text::Utf8ToGbk("年");
  std::string monthMark = text::Utf8ToGbk("月");
  std::string dayMark = text::Utf8ToGbk("日");
};

// Built on the first call, which the language makes thread-safe, and only read afterwards, so
// workers can share it.
const Labels& L() {
  static const Labels labels;
  return labels;
}

bool Contains(std::string_view text, std::string_view needle) { return text::FindText(text, needle) != text::npos; }

// The list's entries, each without its ";" (';' is never the second byte of a character).
std::vector<std::string_view> Entries(std::string_view list) {
  // The views point into `list`, which must outlive them. Empty entries are kept, but nothing
  // follows a final ";": "a;;b;" gives "a", "" and "b".
  std::vector<std::string_view> entries;
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

// The whole value of a label: a value listing several pieces became several entries of the
// same name, which are joined again by their commas.
std::string Value(std::string_view list, std::string_view label) {
  // With the label "厂名:", the list "厂名:A;厂名:B;" gives "A,B"; a label that is absent gives an empty
  // value. The label must open the entry, so the same text inside another value does not count.
  std::string value;
  bool first = true;
  for (std::string_view entry : Entries(list)) {
    if (!entry.starts_with(label)) continue;
    if (!first) value += ",";
    value.append(entry.substr(label.size()));
    first = false;
  }
  return value;
}

// The list without any entry of the label.
std::string WithoutEntries(std::string_view list, std::string_view label) {
  // Each kept entry is given its ";" again, so the result ends in one even if the input did not.
  std::string kept;
  for (std::string_view entry : Entries(list)) {
    if (entry.starts_with(label)) continue;
    kept.append(entry);
    kept += ';';
  }
  return kept;
}

}  // namespace

// Reduces the accepted spellings to three numbers with single separators, then reads them from
// left to right. Each early return of {} yields FoodDate's defaults, 100-01-01, so callers get a
// date that can be formatted and never an error.
FoodDate ReadFoodDate(std::string_view input) {
  std::string date = text::TrimBlanks(input);
  const std::size_t blank = date.find(' ');
  if (blank != std::string::npos) date.resize(blank);
  // The marks of year and month become separators and the day mark vanishes: "2023年5月6日" turns
  // into "2023-5-6", which the loop below reads like any other date.
  date = text::ReplaceText(date, L().yearMark, "-");
  date = text::ReplaceText(date, L().monthMark, "-");
  date = text::ReplaceText(date, L().dayMark, "");
  std::array<int, 3> parts{};
  std::size_t at = 0;
  for (std::size_t part = 0; part < parts.size(); ++part) {
    const char* first = date.data() + at;
    const char* last = date.data() + date.size();
    const auto [end, error] = std::from_chars(first, last, parts[part]);
    // At most four characters a number, so a run of digits without separators such as "20230506"
    // is refused at the first part.
    if (error != std::errc() || end == first || end - first > 4) return {};
    at = static_cast<std::size_t>(end - date.data());
    // Only the first two numbers need a separator after them, and the two may differ: "2023-5/6"
    // is read.
    if (part < 2) {
      if (at >= date.size() || (date[at] != '-' && date[at] != '/' && date[at] != '.')) return {};
      ++at;
    }
  }
  // Anything left after the day, as in "2023-5-6x", makes the whole text unreadable.
  if (at != date.size()) return {};
  const std::chrono::year_month_day ymd{std::chrono::year(parts[0]),
                                        std::chrono::month(static_cast<unsigned>(parts[1])),
                                        std::chrono::day(static_cast<unsigned>(parts[2]))};
  // ok() knows the month lengths and leap years, so 2023-2-30 gives the default date.
  if (parts[0] < 1 || parts[1] < 1 || parts[2] < 1 || !ymd.ok()) return {};
  return {parts[0], parts[1], parts[2]};
}

// Counts through sys_days, a plain number of days, so months and years roll over: 2023-12-28 plus
// 8 days is 2024-01-05. The date passed in must be a real one, as those from ReadFoodDate are
// meant to be.
FoodDate AddDays(const FoodDate& date, int days) {
  const std::chrono::year_month_day ymd{std::chrono::year(date.year),
                                        std::chrono::month(static_cast<unsigned>(date.month)),
                                        std::chrono::day(static_cast<unsigned>(date.day))};
  const std::chrono::year_month_day later{std::chrono::sys_days(ymd) + std::chrono::days(days)};
  return {static_cast<int>(later.year()), static_cast<int>(static_cast<unsigned>(later.month())),
          static_cast<int>(static_cast<unsigned>(later.day()))};
}

std::string FormatFoodDate(const FoodDate& date) {
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(date.year) + "-" + two(date.month) + "-" + two(date.day);
}

FoodSafetyResult ExtractFoodSafety(std::string_view attributeList) {
  const Labels& l = L();
  FoodSafetyResult result;
  result.attributeList = std::string(attributeList);
  // Any one of these four labels, found anywhere in the list, marks the item as food. Otherwise
  // the list goes back unchanged and foodparame stays empty.
  if (!Contains(attributeList, l.foodAdditive) && !Contains(attributeList, l.mix) &&
      !Contains(attributeList, l.fruitKind) && !Contains(attributeList, l.licence)) {
    return result;
  }

  // This text is placed right after "product_date_end:" below, so it opens with that field's
  // value, empty here because no period was found.
  std::string dates = ";product_date_start:;stock_date_end:;stock_date_start:;";
  const std::string end = text::TextBetween(attributeList, l.until, ";");
  if (!end.empty()) {
    // For a period from 2023-05-01 to 2023-05-20 the stock dates run from 2023-05-21 to
    // 2023-05-28. An end that cannot be read counts as 100-01-01 and gives 100-01-02 and
    // 100-01-09.
    const FoodDate last = ReadFoodDate(end);
    const FoodDate first = ReadFoodDate(text::TextBetween(attributeList, l.productionDate, l.until));
    dates = FormatFoodDate(last) + ";product_date_start:" + FormatFoodDate(first) +
            ";stock_date_end:" + FormatFoodDate(AddDays(last, 8)) +
            ";stock_date_start:" + FormatFoodDate(AddDays(last, 1));
  }
  // Kept in a variable because the same value is also sent as the supplier.
  const std::string factory = Value(attributeList, l.factory);
  std::string food =
      "contact:" + Value(attributeList, l.contact) + ";design_code:" + Value(attributeList, l.designCode) +
      ";factory:" + factory + ";factory_site:" + Value(attributeList, l.factorySite) +
      ";food_additive:" + Value(attributeList, l.foodAdditive) + ";mix:" + Value(attributeList, l.mix) +
      ";period:" + Value(attributeList, l.period) + ";plan_storage:" + Value(attributeList, l.planStorage) +
      ";prd_license_no:" + Value(attributeList, l.licence) + ";product_date_end:" + dates + ";supplier:" + factory +
      ";";
  // Covers the commas inside values as well as those Value joined with. A byte search is enough,
  // since "," is never the second byte of a GBK character.
  result.foodparame = text::ReplaceText(food, ",", l.fullWidthComma);

  // The fruit kind is not among these: it only helps to recognise food, and its entry stays in the
  // list for the later stages.
  for (const std::string* label : {&l.contact, &l.designCode, &l.factory, &l.factorySite, &l.foodAdditive, &l.mix,
                                   &l.period, &l.planStorage, &l.licence, &l.productionDate}) {
    result.attributeList = WithoutEntries(result.attributeList, *label);
  }
  return result;
}

void ExtractFoodSafety(item::ItemContext& context) {
  // Both results are complete before either field is written, because the argument is a view into
  // the very list that is replaced. For an item that is not food this empties foodparame.
  FoodSafetyResult result = ExtractFoodSafety(context.attributeList);
  context.record.foodparame = std::move(result.foodparame);
  context.attributeList = std::move(result.attributeList);
}

}  // namespace pelgrane::stages
