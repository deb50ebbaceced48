/*
 * Rewrites property ids in four texts of an item record together, so that the aliases, category
 * properties, SKU list and picture list go on naming the same values. Pids are unified first,
 * because the value mapping looks only for the standard colour pid. The aliases alone decide what
 * is rewritten; the other three texts follow. ReplaceId does each rewrite and guards the id
 * boundaries.
 */
#include "stages/tmall_custom_values.h"

#include "stages/stage_support.h"
#include "text/gbk_search.h"

namespace pelgrane::stages {

namespace {

constexpr std::string_view kTmallColourPid = "1627975:";
constexpr std::string_view kTmallColourPidOther = "1626984:";
constexpr std::string_view kColourPid = "1627207";
constexpr std::string_view kSizePid = "20509";

// The group keeps the leading colon, so pid plus group is a whole id such as 1627207:9001, which
// ReplaceId can match as one.
constexpr std::string_view kColourInAliases = R"~(1627207(:\d*?):)~";
constexpr std::string_view kColourStandard =
    R"~(pid":1627207,"prop_name":".*?","sort_order":.*?,"status":".*?","vid"(:\d*?)})~";
constexpr std::string_view kSizeInAliases = R"~(20509(:\d*?):)~";
constexpr std::string_view kSizeStandard =
    R"~(pid":20509,"prop_name":".*?","sort_order":.*?,"status":".*?","vid"(:\d*?)})~";

bool Contains(std::string_view text, std::string_view needle) { return text::FindText(text, needle) != text::npos; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void ReplaceInAll(CustomValueTexts& texts, std::string_view from, std::string_view to) {
  for (std::string* text : {&texts.propAlias, &texts.cateProps, &texts.skuProps, &texts.picture}) {
    *text = ReplaceId(*text, from, to);
  }
}

// Custom values of `pid` whose vid the category lacks take the category's standard value of
// the same position. `known` tells whether the category has the vid.
template <class Known>
void MapCustomValues(CustomValueTexts& texts, std::string_view pid, std::string_view inAliases,
                     std::string_view standard, std::string_view categoryProps, item::WorkerRegexes& regexes,
                     Known known) {
  text::RegexPattern& custom = regexes.Fixed(inAliases);
  const int count = custom.Execute(texts.propAlias);
  text::RegexPattern& standards = regexes.Fixed(standard);
  standards.Execute(categoryProps);
  // Positions count each alias match, known ones too: if the first colour is known and the second
  // is an unknown :9001, it takes the second standard value, not the first.
  for (int i = 1; i <= count; ++i) {
    const std::string vc = custom.GroupText(i, 1);
    if (known(vc)) continue;
    const std::string replacement = standards.GroupText(i, 1);
    // The category has fewer standard values than this position: the custom value stays.
    if (replacement.empty()) continue;
    ReplaceInAll(texts, std::string(pid) + vc, std::string(pid) + replacement);
  }
}

}  // namespace

std::string ReplaceId(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t copied = 0;
  // Stepping on by one rather than by the length of `from` finds a match that overlaps a rejected
  // one; hits inside text already replaced are skipped through `copied`.
  for (std::size_t at = text::FindText(text, from); at != text::npos; at = text::FindText(text, from, at + 1)) {
    if (at < copied) continue;
    const std::size_t end = at + from.size();
    if (at > 0 && IsDigit(text[at - 1])) continue;
    // This check does not apply when `from` ends in a colon, since the digits of a vid must be
    // allowed to follow: 1627975:5 becomes 1627207:5.
    if (IsDigit(from.back()) && end < text.size() && IsDigit(text[end])) continue;
    out.append(text.substr(copied, at - copied));
    out.append(to);
    copied = end;
  }
  out.append(text.substr(copied));
  return out;
}

void ConvertTmallCustomValues(CustomValueTexts& texts, std::string_view categoryProps, item::WorkerRegexes& regexes) {
  if (Contains(texts.propAlias, kTmallColourPid)) ReplaceInAll(texts, kTmallColourPid, "1627207:");
  if (Contains(texts.propAlias, kTmallColourPidOther)) ReplaceInAll(texts, kTmallColourPidOther, "1627207:");
  if (Contains(texts.propAlias, kColourPid)) {
    MapCustomValues(texts, kColourPid, kColourInAliases, kColourStandard, categoryProps, regexes,
                    [&](const std::string& vc) { return Contains(categoryProps, vc); });
  }
  if (Contains(texts.propAlias, "20509:")) {
    // The closing brace makes the test cover the whole vid: :283 does not count as known merely
    // because the category has :28314.
    MapCustomValues(texts, kSizePid, kSizeInAliases, kSizeStandard, categoryProps, regexes,
                    [&](const std::string& vc) { return Contains(categoryProps, "vid\"" + vc + "}"); });
  }
}

void ConvertTmallCustomValues(item::ItemContext& context) {
  if (!OptionsNow(context).tmallCustomToStandard) return;
  item::WorkerRegexes local;
  package::ItemRecord& record = context.record;
  // The texts are moved out of the record and must be moved back below; the option test comes
  // first, so an early return leaves the record intact.
  CustomValueTexts texts{std::move(record.propAlias), std::move(record.cateProps), std::move(record.skuProps),
                         std::move(record.picture)};
  ConvertTmallCustomValues(texts, context.categoryProps, RegexesOf(context, local));
  record.propAlias = std::move(texts.propAlias);
  record.cateProps = std::move(texts.cateProps);
  record.skuProps = std::move(texts.skuProps);
  record.picture = std::move(texts.picture);
}

}  // namespace pelgrane::stages
