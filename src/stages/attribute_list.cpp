/*
 * Cuts the props array out of the mobile detail text, matches its name and value pairs with one
 * pattern, and writes one "name:piece;" entry for every non-empty piece of a value, in document
 * order.
 */
#include "stages/attribute_list.h"

#include "stages/stage_support.h"
#include "text/gbk_search.h"
#include "text/markers.h"

namespace pelgrane::stages {

namespace {

constexpr std::string_view kAttributePair = R"~(\{"name":"(.*?)","value":"(.*?)"\})~";
constexpr std::string_view kCommaMark = "AbCd";

}  // namespace

std::string ReadAttributeList(std::string_view wdetailText, item::WorkerRegexes& regexes) {
  // A semicolon ends an entry in the finished list, so those inside names or values are turned
  // into "//" before anything is split: "1;2" becomes "1//2".
  const std::string props = text::ReplaceText(text::TextBetween(wdetailText, "\"props\":", ",\"descInfo"), ";", "//");
  text::RegexPattern& pairs = regexes.Fixed(kAttributePair);
  const int count = pairs.Execute(props);
  std::string list;
  for (int i = 1; i <= count; ++i) {
    const std::string name = pairs.GroupText(i, 1);
    const std::string value = text::ReplaceText(pairs.GroupText(i, 2), ",,", std::string(kCommaMark) + ",");
    std::size_t start = 0;
    while (start <= value.size()) {
      std::size_t end = value.find(',', start);  // ',' is never the second byte of a character
      if (end == std::string::npos) end = value.size();
      const std::string piece = text::ReplaceText(value.substr(start, end - start), kCommaMark, ",");
      // A list ending in a comma leaves an empty piece: it names nothing and is skipped.
      if (!piece.empty()) list += name + ":" + piece + ";";
      start = end + 1;
    }
  }
  // Up to here quotes still carry their JSON backslash; 5\" becomes 5" in the finished list.
  return text::ReplaceText(list, "\\\"", "\"");
}

void ReadAttributeList(item::ItemContext& context) {
  item::WorkerRegexes local;
  context.brandValue.clear();
  context.attributeList = ReadAttributeList(context.wdetailText, RegexesOf(context, local));
}

}  // namespace pelgrane::stages
