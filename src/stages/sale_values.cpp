/*
 * Sorts the sale values shown on an item page by comparing each shown name with the category data.
 * A page pattern yields the pid:vid pair and the name; a second pattern, built from these, looks
 * for the standard record. The context form replaces the three target fields, so the page and the
 * category data must be loaded before it runs.
 */
#include "stages/sale_values.h"

#include "stages/stage_support.h"
#include "text/gbk_search.h"
#include "text/markers.h"

namespace pelgrane::stages {

namespace {

// Group 1 is the pid:vid pair and group 3 the shown name, in both patterns, so one loop serves
// both page kinds. The three bracketed sets here match the end of title=" as well as of <span>.
constexpr std::string_view kTmallSaleValue = R"~(<li data-value="(.*?)"(.*?)[ae][=n][>"](.*?)[<|"])~";
constexpr std::string_view kTaobaoSaleValue = R"~(<li data-value="(.*?)(".*?|".*?\s.*?<a.*?\s.*?)<span>(.*?)</span>)~";

}  // namespace

std::string StandardValuePattern(std::string_view name, std::string_view pid, std::string_view vid) {
  // The closing brace right after the vid keeps 12 from matching the record of 123.
  return "name_alias\":\"" + std::string(name) + "\",\"pid\":" + std::string(pid) +
         R"~(,"prop_name":"(.[^"]*?)","sort_order":\d*?,"status":".[^"]*?","vid":)~" + std::string(vid) + "}";
}

std::string SaleNameFromPage(std::string_view shownName) {
  std::string name = text::ReplaceText(shownName, "&quot;", "''");
  name = text::ReplaceText(name, "&lt;", "<");
  return text::ReplaceText(name, "&gt;", ">");
}

SaleValueLists CollectSaleValues(std::string_view itemPage, bool isTmall, std::string_view categoryProps,
                                 bool trimLongSaleNames, item::WorkerRegexes& regexes) {
  text::RegexPattern& shown = regexes.Fixed(isTmall ? kTmallSaleValue : kTaobaoSaleValue);
  const int count = shown.Execute(itemPage);
  SaleValueLists lists;
  for (int i = 1; i <= count; ++i) {
    const std::string pv = shown.GroupText(i, 1);
    const std::string name = shown.GroupText(i, 3);
    const std::string pid = text::TextLeftOf(pv, ":");
    const std::string vid = text::TextAfterLast(pv, ":");
    // The name is compared as the page spells it; entities are replaced and long names cut only
    // for the entry that is written.
    if (regexes.Built(StandardValuePattern(name, pid, vid)).Execute(categoryProps) == 0) {
      const std::string entry = pv + ":" + CutLongSaleName(SaleNameFromPage(name), trimLongSaleNames) + ";";
      // Without category data no name matches and the pid occurs nowhere, so each shown value
      // becomes a custom one.
      if (CountOccurrences(categoryProps, pid) <= 1) {
        lists.inputCustomCpv += entry;
      } else {
        lists.propAlias += entry;
      }
    }
    // Outside the test, so values with a standard name are listed too, in page order.
    lists.saleValues += pv + ";";
  }
  return lists;
}

void CollectSaleValues(item::ItemContext& context) {
  item::WorkerRegexes local;
  SaleValueLists lists = CollectSaleValues(context.itemPage, context.isTmall, context.categoryProps,
                                           OptionsNow(context).trimLongSaleNames, RegexesOf(context, local));
  context.saleValues = std::move(lists.saleValues);
  context.record.propAlias = std::move(lists.propAlias);
  context.record.input_custom_cpv = std::move(lists.inputCustomCpv);
}

}  // namespace pelgrane::stages
