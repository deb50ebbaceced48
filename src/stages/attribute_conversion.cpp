/*
 * Rewrites a "name:value;" attribute list, entry by entry and in place, into "pid:vid;" entries.
 * Converter escapes the list once, then Convert tries the category data, the sale values on the
 * page, the brand riders and last a user-input item, and stops at the first that fits. Text that
 * has no vid collects in inputs_ and becomes the two comma-ended input lists. Order matters: a
 * child property is looked up through the vid its parent has already received in the same list,
 * and riders use the brand value seen so far.
 */
#include "stages/attribute_conversion.h"

#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "stages/stage_support.h"
#include "text/charset.h"
#include "text/gbk_search.h"
#include "text/markers.h"

namespace pelgrane::stages {

namespace {

struct Names {
  std::string size = text::Utf8ToGbk("尺码");
  std::string colour = text::Utf8ToGbk("颜色");
  std::string colourKind = text::Utf8ToGbk("颜色分类");
  std::string bookTitle = text::Utf8ToGbk("书名");
  std::string weightGrams = text::Utf8ToGbk("重量\\(g\\)");  // the escaped form of 重量(g)
  std::string netContent = text::Utf8ToGbk("净含量");
  std::string model = text::Utf8ToGbk("型号");
  std::string series = text::Utf8ToGbk("系列");
};

const Names& N() {
  static const Names names;
  return names;
}

const std::string kEscapedSlash = "\\\\\\/";  // three backslashes and a slash

// In the order they are applied; undone in reverse.
const std::vector<std::pair<std::string, std::string>>& Escapes() {
  // The backslash has no row of its own, and no replacement brings in a character that a later row
  // escapes, so nothing is escaped twice: "a(b)" becomes "a\(b\)".
  static const std::vector<std::pair<std::string, std::string>> escapes = {
      {"(", "\\("}, {")", "\\)"}, {"/", kEscapedSlash}, {"+", "\\+"},
      {"*", "\\*"}, {".", "\\."}, {"[", "\\["},         {"]", "\\]"},
  };
  return escapes;
}

// Empty pieces are dropped, so "a:1;;b:2" gives "a:1" and "b:2"; Run skips the same extra
// semicolons when it moves its cursor.
std::vector<std::string> SplitEntries(std::string_view list) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(';', start);  // ';' and ':' are never second bytes of a character
    if (end == std::string_view::npos) end = list.size();
    if (end > start) entries.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

// Group 1 is the pid. The name goes in as pattern text, so it must already be escaped.
std::string PropertyByNamePattern(std::string_view name) {
  return "name\":\"" + std::string(name) + R"~(","parent_pid":\d*?,"parent_vid":\d*?,"pid":(\d*?),)~";
}

// With a plain pid as pidPart, the vid with its colon is group 1. With a pid in parentheses, the
// pid is group 1 and the vid moves to group 2.
std::string ValueOfPropertyPattern(std::string_view value, std::string_view pidPart) {
  return "name_alias\":\"" + std::string(value) + "\",\"pid\":" + std::string(pidPart) +
         R"~(,"prop_name":".*?","sort_order":.*?,"status":".*?","vid"(:\d*?)})~";
}

struct Lookup {
  std::string pid;
  std::string vc;  // ":vid"
};

// Serves one conversion: Run moves the result out. It keeps references to the input, the regexes
// and randomPid, so these must outlive it.
class Converter {
 public:
  Converter(const AttributeInput& input, item::WorkerRegexes& regexes, const std::function<int()>& randomPid)
      : in_(input), regexes_(regexes), randomPid_(randomPid) {
    out_.propAlias = std::string(input.propAlias);
    out_.attributeList = EscapeAttributes(input.attributeList);
  }

  AttributeResult Run() {
    // The entries stand in the list in the order they are handled: each one is found at the
    // cursor, so that replacing it never touches the same text inside another entry.
    std::size_t cursor = 0;
    // The entries are copies taken before the first edit, so rewriting the list does not disturb
    // the loop.
    for (const std::string& entry : SplitEntries(out_.attributeList)) {
      while (cursor < out_.attributeList.size() && out_.attributeList[cursor] == ';') ++cursor;
      entryAt_ = cursor;
      entry_ = entry;
      Convert(entry);
      // Every path through Convert calls ReplaceEntry once, which leaves entryAt_ just behind the
      // new text, where the next entry begins.
      cursor = entryAt_;
    }
    out_.cateProps = std::string(in_.saleValues) + out_.attributeList;
    // Both lists grow at the front: the newest item comes first.
    for (auto it = inputs_.rbegin(); it != inputs_.rend(); ++it) {
      // Pids 20000 and then 99900001 give "99900001,20000,". Values are added in the same order,
      // so both lists match position by position.
      out_.inputPids += it->pid + ",";
      out_.inputValues += it->value + ",";
    }
    return std::move(out_);
  }

 private:
  struct InputItem {
    std::string pid;
    std::string value;
  };

  // Replaces the entry being handled, and only it, with its ";"; the cursor moves past `by`.
  void ReplaceEntry(const std::string& by) {
    // The semicolon is counted only if it is there, as the last entry may lack one.
    std::size_t length = entry_.size();
    if (entryAt_ + length < out_.attributeList.size() && out_.attributeList[entryAt_ + length] == ';') ++length;
    out_.attributeList.replace(entryAt_, length, by);
    entryAt_ += by.size();
  }

  // The user-input item that carries the brand: the latest one with the brand's pid.
  InputItem* BrandItem() {
    for (auto it = inputs_.rbegin(); it != inputs_.rend(); ++it) {
      if (it->pid == kBrandPid) return &*it;
    }
    return nullptr;
  }

  // Group `group` of the first match of a pattern built from page values, and the match count.
  std::pair<std::string, int> First(const std::string& pattern, int group) {
    text::RegexPattern& built = regexes_.Built(pattern);
    const int count = built.Execute(in_.categoryProps);
    return {built.GroupText(1, group), count};
  }

  Lookup ByValueAndName(const std::string& name, const std::string& value) {
    // Needs value and property name to match together. lastCount_ tells Convert whether the match
    // was unique.
    text::RegexPattern& built = regexes_.Built("name_alias\":\"" + value + R"~(","pid":(\d*?),"prop_name":")~" + name +
                                               R"~(","sort_order":.*?,"status":".*?","vid"(:\d*?)})~");
    lastCount_ = built.Execute(in_.categoryProps);
    return {built.GroupText(1, 1), built.GroupText(1, 2)};
  }

  Lookup ByPropertyName(const std::string& name, const std::string& value, Lookup found) {
    // The match count decides the way on: one property is used directly, several are told apart by
    // their parent, and for none the earlier lookup stands. Weight is retried as net content when
    // its own name gives no pid. A book title takes the first match however many there are.
    auto [pid, count] = First(PropertyByNamePattern(name), 1);
    if (pid.empty() && name == N().weightGrams) std::tie(pid, count) = First(PropertyByNamePattern(N().netContent), 1);

    if (count > 1 && name != N().bookTitle) {
      // A property that exists under several parents: take the one under the value the parent
      // attribute has already received in this loop.
      const std::string parentPid = First("name\":\"" + name + R"~(","parent_pid":(\d*?),)~", 1).first;
      // Works because earlier entries are already rewritten: with parent pid 50 and "50:7;" in the
      // list, the parent vid is 7. The parent attribute therefore has to come before its child.
      const std::string parentVid = text::TextBetween(out_.attributeList, parentPid + ":", ";");
      const std::string childPid = First("name\":\"" + name + "\",\"parent_pid\":" + parentPid +
                                             ",\"parent_vid\":" + parentVid + R"~(,"pid":(\d*?),)~",
                                         1)
                                       .first;
      text::RegexPattern& built = regexes_.Built(ValueOfPropertyPattern(value, "(" + childPid + ")"));
      built.Execute(in_.categoryProps);
      return {built.GroupText(1, 1), built.GroupText(1, 2)};
    }
    if (count == 1 || name == N().bookTitle) {
      // When the value is unknown, vc stays empty but the pid is kept, and Convert uses it for the
      // user-input entry.
      return {pid, First(ValueOfPropertyPattern(value, pid), 1).first};
    }
    return found;
  }

  void Convert(const std::string& entry) {
    const std::size_t firstColon = entry.find(':');
    const std::string name = entry.substr(0, firstColon);
    std::string value;
    if (firstColon != std::string::npos) {
      // The value keeps one more colon part: "a:b:c:d" gives name "a" and value "b:c".
      // ReplaceEntry still removes the whole entry, since it works from entry_.
      const std::size_t secondColon = entry.find(':', firstColon + 1);
      value = entry.substr(firstColon + 1,
                           secondColon == std::string::npos ? std::string::npos : secondColon - firstColon - 1);
      if (secondColon != std::string::npos) {
        const std::size_t thirdColon = entry.find(':', secondColon + 1);
        value += ":" + entry.substr(secondColon + 1,
                                    thirdColon == std::string::npos ? std::string::npos : thirdColon - secondColon - 1);
      }
    }
    if (name == N().size || name == N().colour || name == N().colourKind) {
      ReplaceEntry("");
      return;
    }

    Lookup found = ByValueAndName(name, value);
    // No match, or more than one, is not good enough; the property name then decides.
    if (found.pid.empty() || lastCount_ > 1) found = ByPropertyName(name, value, found);

    // Noted even when the brand also has a vid, because later model and series riders are put
    // behind this text.
    if (found.pid == kBrandPid) out_.brandValue = UnescapeAttribute(value);
    if (!found.vc.empty()) {
      ReplaceEntry(found.pid + found.vc + ";");
      return;
    }

    // A sale value shown on the page with the same text becomes an alias of it.
    std::string shown = text::ReplaceText(value, "\"", "&quot;");
    // As a pattern, the escaped slash matches a backslash and a slash, as in the category data.
    // Here it is cut down to match a plain slash in the page.
    shown = text::ReplaceText(shown, kEscapedSlash, "\\/");
    shown = text::ReplaceText(shown, "<", "&lt;");
    shown = text::ReplaceText(shown, ">", "&gt;");
    // Both forms of the markup put the sale value's id in group 1 and the shown text in group 3,
    // so the code below serves either. The value's own parentheses are escaped to keep these
    // numbers from shifting.
    const std::string pattern = in_.isTmall
                                    ? R"~(<li data-value="(.*?)"(.*?)[>"]()~" + shown + R"~()[<|"])~"
                                    : R"~(<li data-value="(.*?)(".*?|".*?\s<a.*?\s.*?)<span>()~" + shown + ")</span>";
    text::RegexPattern& onPage = regexes_.Built(pattern);
    onPage.Execute(in_.itemPage);
    // The text as a person would type it: pattern escapes are undone first, then the entities. It
    // goes into inputs_, never into a pattern.
    std::string plain = UnescapeAttribute(value);
    plain = text::ReplaceText(plain, "&lt;", "<");
    plain = text::ReplaceText(plain, "&gt;", ">");
    plain = text::ReplaceText(plain, "&quot;", "\"");

    const std::string salePv = onPage.GroupText(1, 1);
    // A data-value of "5:6" shown as Red puts "5:6;" in the list and, if the name is not cut,
    // "5:6:Red;" in the aliases.
    if (!salePv.empty()) {
      ReplaceEntry(salePv + ";");
      out_.propAlias += salePv + ":" + CutLongSaleName(onPage.GroupText(1, 3), in_.trimLongSaleNames) + ";";
      return;
    }

    if (name == N().model || name == N().series) {
      ReplaceEntry("");
      const std::string rider = ";" + name + ";" + plain;
      InputItem* brand = BrandItem();
      if (brand == nullptr) {
        // No brand item yet, which is also the case when the brand was found with a vid: one is
        // made from the brand text, which may be empty, and the rider.
        inputs_.push_back({std::string(kBrandPid), out_.brandValue + rider});
      } else if (brand->value.starts_with(out_.brandValue)) {
        // Right after the brand's own text, in this item only (other items may hold that text).
        brand->value.insert(out_.brandValue.size(), rider);
      } else {
        // The brand item's text has its entities decoded while brandValue keeps them, so it need
        // not begin with brandValue; the rider then goes to the end.
        brand->value += rider;
      }
      return;
    }

    // A pid the category knows is kept; randomPid is called only without one. The same pid goes
    // into the list and into inputs_, which ties the typed text to its entry.
    const std::string pid = !found.pid.empty() ? found.pid : std::to_string(randomPid_());
    ReplaceEntry(pid + ":" + std::string(kUserInputVid) + ";");
    inputs_.push_back({pid, plain});
  }

  const AttributeInput& in_;
  item::WorkerRegexes& regexes_;
  const std::function<int()>& randomPid_;
  AttributeResult out_;
  std::vector<InputItem> inputs_;  // the user-input items in the order they were made
  std::string entry_;              // the entry being handled …
  std::size_t entryAt_ = 0;        // … and where it stands in out_.attributeList
  // Matches of the latest ByValueAndName; Convert reads it right after that call.
  int lastCount_ = 0;
};

}  // namespace

std::string EscapeAttributes(std::string_view attributeList) {
  std::string escaped(attributeList);
  for (const auto& [plain, escapedForm] : Escapes()) escaped = text::ReplaceText(escaped, plain, escapedForm);
  return escaped;
}

std::string UnescapeAttribute(std::string_view value) {
  std::string plain(value);
  const auto& escapes = Escapes();
  // Reverse order mirrors EscapeAttributes, so the last escape applied is the first one undone.
  for (auto it = escapes.rbegin(); it != escapes.rend(); ++it) plain = text::ReplaceText(plain, it->second, it->first);
  return plain;
}

int RandomUserInputPid() {
  // One generator per thread, seeded at its first use, so threads share no state and need no lock.
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(kUserInputPidFirst, kUserInputPidLast)(generator);
}

AttributeResult ConvertAttributes(const AttributeInput& input, item::WorkerRegexes& regexes,
                                  const std::function<int()>& randomPid) {
  return Converter(input, regexes, randomPid).Run();
}

void ConvertAttributes(item::ItemContext& context) {
  item::WorkerRegexes local;
  AttributeInput input;
  // The input views point into the context's own strings, so the context is written only after the
  // conversion has returned. Afterwards attributeList holds ids instead of names, so a second run
  // on the same item would not find its attributes.
  input.attributeList = context.attributeList;
  input.categoryProps = context.categoryProps;
  input.itemPage = context.itemPage;
  input.isTmall = context.isTmall;
  input.saleValues = context.saleValues;
  input.trimLongSaleNames = OptionsNow(context).trimLongSaleNames;
  input.propAlias = context.record.propAlias;
  AttributeResult result = ConvertAttributes(input, RegexesOf(context, local), RandomUserInputPid);
  context.attributeList = std::move(result.attributeList);
  context.brandValue = std::move(result.brandValue);
  context.record.cateProps = std::move(result.cateProps);
  context.record.inputPids = std::move(result.inputPids);
  context.record.inputValues = std::move(result.inputValues);
  context.record.propAlias = std::move(result.propAlias);
}

}  // namespace pelgrane::stages
