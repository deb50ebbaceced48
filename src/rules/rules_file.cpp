/*
 * Handles the rules file in two forms: plain strings for editing, and checked rules for a run.
 * ReadRulesValues and WriteRulesValues move strings through the kKeys table without judging them,
 * while ParseRules validates the values, converts text to GBK and stops at the first fault.
 * LoadRulesFile feeds ParseRules from disk, and ParseRules in turn loads the words file that the
 * rules name. RulesReader serves both ways of reading, so comments, blanks and empty keys are
 * treated alike. Callers must check the error before using the rules, which may be half filled
 * when it is set.
 */
#include "rules/rules_file.h"

#include <array>
#include <system_error>

#include "app/ini_document.h"
#include "app/whole_file.h"
#include "platform/utf8_path.h"
#include "rules/price_rule.h"
#include "text/charset.h"

namespace pelgrane::rules {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Replacement keys run from replace1 to replace99; reading, writing and parsing all share this
// bound.
constexpr int kLastReplacement = 99;

struct KeyPlace {
  std::string_view section;
  std::string_view key;
  std::string RulesFileValues::*field;
};

using V = RulesFileValues;
// Shared by ReadRulesValues and WriteRulesValues, so the two cannot disagree about a key.
// ParseRules does not use it: a new key needs an entry here and its own check there. The array
// size must match the entries, since a missing one would leave a null member pointer that the
// loops then use.
constexpr std::array<KeyPlace, 13> kKeys = {{
    {"price", "multiply", &V::multiply},
    {"price", "add", &V::add},
    {"price", "round", &V::round},
    {"price", "minimum", &V::minimum},
    {"title", "prefix", &V::prefix},
    {"title", "suffix", &V::suffix},
    {"title", "maxBytes", &V::maxBytes},
    {"words", "file", &V::wordsFile},
    {"words", "action", &V::wordsAction},
    {"stock", "set", &V::stockSet},
    {"stock", "cap", &V::stockCap},
    {"package", "postage_id", &V::postageId},
    {"package", "seller_cids", &V::sellerCids},
}};

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// The value without a trailing "<blank>; comment" and without blanks around it.
std::string WithoutComment(std::string value) {
  if (!value.empty() && value.front() == ';') return {};  // a comment where the value would be
  // A semicolon counts only after a blank: "1.2 ; note" gives "1.2", while "a;b" stays whole. The
  // loop starts at 1 because it looks at the character before.
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == ';' && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
      value.erase(i);
      break;
    }
  }
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

std::string ReplacementKey(int number) { return "replace" + std::to_string(number); }

class RulesReader {
 public:
  RulesReader(std::string_view text, std::string fileName)
      : document_(app::IniDocument::Parse(WithoutByteOrderMark(text))), fileName_(std::move(fileName)) {}

  std::string Value(std::string_view section, std::string_view key) const {
    // An absent key, an empty one and one holding only a comment all come out as an empty string,
    // which callers take as "not set".
    return WithoutComment(document_.Get(section, key).value_or(std::string()));
  }

  // "rules.ini 第 3 行 [price] multiply：…"
  std::string Fault(std::string_view section, std::string_view key, const std::string& what) const {
    std::string place = fileName_;
    // The line number is left out when the document knows no line for the key.
    if (const auto line = document_.LineOf(section, key)) place += " 第 " + std::to_string(*line) + " 行";
    return place + " [" + std::string(section) + "] " + std::string(key) + "：" + what;
  }

 private:
  app::IniDocument document_;
  std::string fileName_;
};

bool IsDigits(std::string_view text) {
  // Eighteen digits fit in a 64-bit integer, so a text that passes can be converted without
  // overflow; callers that need less add their own length test.
  return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// GBK for the record; text with a character GBK lacks is refused.
std::optional<std::string> GbkOf(const std::string& utf8) {
  std::string gbk = text::Utf8ToGbk(utf8);
  // A character that GBK lacks does not survive the way there and back, so the round trip shows
  // the loss.
  if (text::GbkToUtf8(gbk) != utf8) return std::nullopt;
  return gbk;
}

const std::string kNotGbk = "有GBK编码没有的字符";

struct WordsLoad {
  std::vector<std::string> words;
  std::string text;
  std::string error;
};

// Reads one word per line and stops at the first that GBK cannot hold. The error text is the only
// sign of failure, as an empty list is also the result of an empty file.
WordsLoad LoadWords(const std::filesystem::path& file) {
  WordsLoad load;
  const std::optional<std::string> bytes = app::ReadWholeFile(file);
  if (!bytes) {
    load.error = "读不到违禁词文件 " + platform::Utf8FromPath(file);
    return load;
  }
  // The raw bytes, byte-order mark and comments included, are kept for the fingerprint in
  // ParseRules.
  load.text = *bytes;
  const std::string_view text = WithoutByteOrderMark(*bytes);
  std::size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Counted before blank and comment lines are skipped, so the number in a message matches the
    // line in an editor.
    ++lineNumber;
    std::string line(text.substr(start, end - start));
    // The carriage return of a Windows line end has to go first, because WithoutComment trims only
    // spaces and tabs.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = WithoutComment(line);
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    std::optional<std::string> gbk = GbkOf(line);
    if (!gbk) {
      load.error = platform::Utf8FromPath(file) + " 第 " + std::to_string(lineNumber) + " 行：“" + line + "”" + kNotGbk;
      return load;
    }
    load.words.push_back(std::move(*gbk));
  }
  return load;
}

}  // namespace

std::filesystem::path RulesFilePath(const std::filesystem::path& programFolder) {
  return programFolder / kRulesFileName;
}

RulesFileValues ReadRulesValues(std::string_view fileText) {
  // No file name is needed, as this path never reports a fault.
  const RulesReader reader(fileText, {});
  RulesFileValues values;
  for (const KeyPlace& place : kKeys) values.*place.field = reader.Value(place.section, place.key);
  for (int number = 1; number <= kLastReplacement; ++number) {
    std::string replacement = reader.Value("title", ReplacementKey(number));
    // Gaps in the numbering close up: replace1 and replace5 become the first and second entry, and
    // a later write stores them as replace1 and replace2 and empties replace5.
    if (!replacement.empty()) values.replacements.push_back(std::move(replacement));
  }
  return values;
}

std::string WriteRulesValues(std::string_view fileText, const RulesFileValues& values) {
  // The mark is taken off for parsing, where it would stick to the first line, and put back at the
  // end if the file had one.
  const bool byteOrderMark = fileText.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  app::IniDocument document = app::IniDocument::Parse(WithoutByteOrderMark(fileText));
  for (const KeyPlace& place : kKeys) {
    const std::string& value = values.*place.field;
    // An empty value is written only over a key that exists, so clearing a setting works and unset
    // keys are not added to the file.
    if (!value.empty() || document.Get(place.section, place.key)) document.Set(place.section, place.key, value);
  }
  for (int number = 1; number <= kLastReplacement; ++number) {
    const std::size_t index = static_cast<std::size_t>(number - 1);
    const std::string key = ReplacementKey(number);
    if (index < values.replacements.size()) {
      document.Set("title", key, values.replacements[index]);
    } else if (document.Get("title", key)) {
      document.Set("title", key, "");
    }
  }
  return (byteOrderMark ? std::string(kByteOrderMark) : std::string()) + document.Serialize();
}

RulesLoad ParseRules(std::string_view fileText, const std::filesystem::path& folder, const std::string& fileName) {
  const RulesReader reader(fileText, fileName);
  RulesLoad load;
  ListingRules& rules = load.rules;
  // Returns a copy of load with the rules read so far, so each check can leave with one statement.
  const auto fail = [&](std::string_view section, std::string_view key, const std::string& what) {
    load.error = reader.Fault(section, key, what);
    return load;
  };
  const auto quoted = [](const std::string& value) { return "“" + value + "”"; };

  // Money: at most two decimals and ten million yuan, so that every sum stays exact.
  constexpr std::int64_t kMoneyLimit = 1'000'000'000;
  if (const std::string value = reader.Value("price", "multiply"); !value.empty()) {
    const std::optional<std::int64_t> units = ParseDecimal(value, 6);
    // Units are millionths: "1.1" gives 1100000, and the limit of 1000 is 1000000000. A negative
    // factor is refused by ParseDecimal, which keeps the order of two prices intact.
    if (!units || *units > 1000 * 1'000'000)
      return fail("price", "multiply", quoted(value) + "不是 0 到 1000 之间、最多6位小数的数");
    rules.price.multiplyUnits = *units;
    rules.price.multiplyScale = 1'000'000;
    rules.price.active = true;
  }
  if (const std::string value = reader.Value("price", "add"); !value.empty()) {
    // The one amount that may be negative, so that a rule can lower prices; AdjustCents keeps the
    // result at one cent or more.
    const std::optional<std::int64_t> cents = ParseDecimal(value, 2, true);
    if (!cents || *cents > kMoneyLimit || *cents < -kMoneyLimit)
      return fail("price", "add", quoted(value) + "不是金额（最多两位小数）");
    rules.price.addCents = *cents;
    rules.price.active = true;
  }
  if (const std::string value = reader.Value("price", "round"); !value.empty()) {
    // Compared as text, not as a number, so "0.90" is refused although it equals "0.9".
    if (value == "0.01") {
      rules.price.rounding = PriceRounding::Cent;
    } else if (value == "1") {
      rules.price.rounding = PriceRounding::YuanUp;
    } else if (value == "0.9") {
      rules.price.rounding = PriceRounding::EndingNine;
    } else if (value == "0.99") {
      rules.price.rounding = PriceRounding::EndingNines;
    } else {
      return fail("price", "round", quoted(value) + "不是 0.01、1、0.9 或 0.99");
    }
    // Rounding alone is enough to switch the price rule on, as is each of the other price keys.
    rules.price.active = true;
  }
  if (const std::string value = reader.Value("price", "minimum"); !value.empty()) {
    const std::optional<std::int64_t> cents = ParseDecimal(value, 2);
    if (!cents || *cents > kMoneyLimit) return fail("price", "minimum", quoted(value) + "不是金额（最多两位小数）");
    rules.price.minimumCents = *cents;
    rules.price.active = true;
  }

  // Both keys take the same path through a pointer to the member, and a fault names the one being
  // read.
  for (const auto& [key, field] : {std::pair{"prefix", &TitleRule::prefix}, std::pair{"suffix", &TitleRule::suffix}}) {
    const std::string value = reader.Value("title", key);
    const std::optional<std::string> gbk = GbkOf(value);
    if (!gbk) return fail("title", key, quoted(value) + kNotGbk);
    rules.title.*field = *gbk;
  }
  for (int number = 1; number <= kLastReplacement; ++number) {
    const std::string key = ReplacementKey(number);
    const std::string value = reader.Value("title", key);
    if (value.empty()) continue;
    const std::size_t arrow = value.find("=>");
    // The first arrow splits the value, so "a=>b=>c" turns "a" into "b=>c". An empty old word is
    // refused since there would be nothing to search for; an empty new word is allowed and deletes
    // the old one.
    if (arrow == std::string::npos || arrow == 0) return fail("title", key, quoted(value) + "不是“旧词=>新词”");
    // Blanks beside the arrow belong to the words: "a => b" searches for "a" with a blank after
    // it.
    const std::optional<std::string> from = GbkOf(value.substr(0, arrow));
    const std::optional<std::string> to = GbkOf(value.substr(arrow + 2));
    if (!from || !to) return fail("title", key, quoted(value) + kNotGbk);
    rules.title.replacements.emplace_back(*from, *to);
  }
  if (const std::string value = reader.Value("title", "maxBytes"); !value.empty()) {
    // The length test comes before std::stoi, which would throw on a number too large for int.
    if (!IsDigits(value) || value.size() > 4 || std::stoi(value) == 0) {
      return fail("title", "maxBytes", quoted(value) + "不是 1 到 9999 之间的整数");
    }
    rules.title.maxBytes = static_cast<std::size_t>(std::stoi(value));
  }

  const std::string action = reader.Value("words", "action");
  // Both "remove" and an empty value leave the action at its default.
  if (action == "report") {
    rules.words.action = WordAction::Report;
  } else if (!action.empty() && action != "remove") {
    return fail("words", "action", quoted(action) + "不是 remove 或 report");
  }
  std::string wordsText;
  if (const std::string value = reader.Value("words", "file"); !value.empty()) {
    const std::filesystem::path given = platform::PathFromUtf8(value);
    // A relative path starts at the folder passed in, not at the process's working directory.
    WordsLoad words = LoadWords(given.is_absolute() ? given : folder / given);
    // The message nests: it names the key in the rules file first, then the words file and, for a
    // bad word, its line.
    if (!words.error.empty()) return fail("words", "file", words.error);
    rules.words.words = std::move(words.words);
    wordsText = std::move(words.text);
  }

  for (const auto& [key, field] : {std::pair{"set", &StockRule::set}, std::pair{"cap", &StockRule::cap}}) {
    const std::string value = reader.Value("stock", key);
    // Skipping leaves the optional unset, which differs from "0": that sets or caps the stock at
    // nothing.
    if (value.empty()) continue;
    if (!IsDigits(value) || value.size() > 9)
      return fail("stock", key, quoted(value) + "不是 0 到 999999999 之间的整数");
    rules.stock.*field = std::stoll(value);
  }

  if (const std::string value = reader.Value("package", "postage_id"); !value.empty()) {
    // Checked as digits but kept as text, since it goes into the record column as written.
    if (!IsDigits(value)) return fail("package", "postage_id", quoted(value) + "不是运费模板的数字ID");
    rules.package.postageId = value;
  }
  if (const std::string value = reader.Value("package", "seller_cids"); !value.empty()) {
    // Only the characters are checked; the list is not split, and the column receives it as
    // written.
    if (value.find_first_not_of("0123456789,") != std::string::npos) {
      return fail("package", "seller_cids", quoted(value) + "不是以逗号分开的店铺类目ID");
    }
    rules.package.sellerCids = value;
  }
  // Built from the texts, not the parsed rules, so an edit to the words file changes it even when
  // the rules file stays the same, and so does an edit to a comment.
  rules.fingerprint = std::string(fileText) + "\n" + wordsText;
  return load;
}

RulesLoad LoadRulesFile(const std::filesystem::path& file) {
  std::error_code error;
  // The overload with an error code does not throw. A missing file gives default rules and no
  // error, unlike one that exists but cannot be read.
  if (!std::filesystem::exists(file, error)) return {};
  const std::optional<std::string> text = app::ReadWholeFile(file);
  if (!text) {
    RulesLoad load;
    load.error = "读不到修改规则文件 " + platform::Utf8FromPath(file);
    return load;
  }
  return ParseRules(*text, file.parent_path(), platform::Utf8FromPath(file));
}

}  // namespace pelgrane::rules
