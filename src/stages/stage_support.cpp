/*
 * Gives stages their options and regular expressions, with a fallback when the context carries
 * none, and cuts and counts GBK text by whole characters.
 */
#include "stages/stage_support.h"

#include "text/gbk_search.h"

namespace pelgrane::stages {

namespace {
constexpr std::size_t kLongSaleNameBytes = 16;
constexpr std::size_t kCutSaleNameCharacters = 8;
}  // namespace

app::LiveOptionValues OptionsNow(const item::ItemContext& context) {
  return context.options != nullptr ? context.options->Values() : app::LiveOptionValues{};
}

// The result may refer to `local`, so the caller must keep that object alive as long as it uses
// the reference.
item::WorkerRegexes& RegexesOf(item::ItemContext& context, item::WorkerRegexes& local) {
  return context.regexes != nullptr ? *context.regexes : local;
}

std::string FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
    end += text::GbkCharLength(text, end);
  }
  return std::string(text.substr(0, std::min(end, text.size())));
}

// The limit counts bytes but the cut counts characters: nine double-byte characters (18 bytes)
// shrink to eight (16 bytes), seventeen ASCII letters to 8 bytes.
std::string CutLongSaleName(std::string_view name, bool trimLongSaleNames) {
  if (trimLongSaleNames && name.size() > kLongSaleNameBytes) return FirstCharacters(name, kCutSaleNameCharacters);
  return std::string(name);
}

std::size_t CountOccurrences(std::string_view text, std::string_view needle) {
  if (needle.empty()) return 0;
  std::size_t count = 0;
  // Going on after the whole needle keeps matches apart: "aa" in "aaaa" counts 2.
  for (std::size_t at = text::FindText(text, needle); at != text::npos;
       at = text::FindText(text, needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace pelgrane::stages
