/*
 * Builds the record's SKU list from the item page, as entries of price:stock::path; where the path
 * is the SKU's pid:vid pairs. A Tmall page gives all three parts itself; for a Taobao page the
 * stock is looked up in the separate sibText by path. Each entry is put in front of the list, so
 * the last SKU on the page comes first.
 */
#include "stages/sku_list.h"

#include "stages/stage_support.h"

namespace pelgrane::stages {

namespace {

// The groups are path, price and stock. Path "1:2;3:4", price 9.90 and stock 5 give
// "9.90:5::1:2;3:4;".
constexpr std::string_view kTmallSku = R"~(";(.*?);":{.*?"price":"(.*?)","priceCent":.*?,"skuId":.*?,"stock":(.*?)})~";
constexpr std::string_view kTaobaoSku =
    R"~(";(.*?);":\s*?{\s*?"skuId" : ".*?",\s*?"oversold":\s*?"false"\s*?,\s*?"price" : "(.*?)",\s*?"stock" :\s*?".*?"\s*?\s*?})~";
constexpr std::string_view kTaobaoSkuShort = R"~(";(.*?);":{"price":"(.*?)","skuId":")~";
// A pair of negative ids with its ";" (byte dialect).
constexpr std::string_view kNegativePair = R"~(-\d*?:-\d*?;)~";

}  // namespace

std::string TmallSkuList(std::string_view itemPage, item::WorkerRegexes& regexes) {
  text::RegexPattern& sku = regexes.Fixed(kTmallSku);
  const int count = sku.Execute(itemPage);
  std::string list;
  for (int i = 1; i <= count; ++i) {
    list = sku.GroupText(i, 2) + ":" + sku.GroupText(i, 3) + "::" + sku.GroupText(i, 1) + ";" + list;
  }
  // Runs over the finished list and takes out only the pair: "9.90:5::-1:-2;3:4;" becomes
  // "9.90:5::3:4;".
  return text::RegexReplaceAll(regexes.FixedBytes(kNegativePair), list, "");
}

std::string SibStockPattern(std::string_view valuePath) {
  // Line breaks and blanks are matched literally, so the pattern finds the stock only in a text
  // laid out exactly like this.
  return std::string(valuePath) + ";\":{\r\n" + std::string(44, ' ') + "\"oversold\":\"false\",\r\n" +
         std::string(16, ' ') + "\"stock\": \"(.*?)\"";
}

std::string TaobaoSkuList(std::string_view itemPage, std::string_view sibText, item::WorkerRegexes& regexes) {
  text::RegexPattern* found = &regexes.Fixed(kTaobaoSku);
  // The short form is tried only if the long one finds nothing, so the two never mix; if both
  // fail, the list is empty.
  if (found->Execute(itemPage) == 0) {
    found = &regexes.Fixed(kTaobaoSkuShort);
    found->Execute(itemPage);
  }
  const text::RegexPattern& skus = *found;
  std::string list;
  for (int i = 1; i <= skus.MatchCount(); ++i) {
    const std::string path = skus.GroupText(i, 1);
    text::RegexPattern& stock = regexes.Built(SibStockPattern(path));
    stock.Execute(sibText);
    list = skus.GroupText(i, 2) + ":" + stock.GroupText(1, 1) + "::" + path + ";" + list;
  }
  return list;
}

void BuildSkuList(item::ItemContext& context) {
  item::WorkerRegexes local;
  item::WorkerRegexes& regexes = RegexesOf(context, local);
  context.record.skuProps = context.isTmall ? TmallSkuList(context.itemPage, regexes)
                                            : TaobaoSkuList(context.itemPage, context.sibText, regexes);
}

}  // namespace pelgrane::stages
