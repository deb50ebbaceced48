#pragma once
// Small helpers the sale-property and attribute stages share: the option snapshot, the
// worker's regular expressions, group texts, and GBK-aware cutting and counting.
#include <string>
#include <string_view>

#include "app/live_options.h"
#include "item/item_context.h"
#include "item/worker_regexes.h"

namespace pelgrane::stages {

// The options as they stand now (defaults when the context has none).
app::LiveOptionValues OptionsNow(const item::ItemContext& context);

// The worker's regular expressions, or `local` when the context carries none (a lone stage).
item::WorkerRegexes& RegexesOf(item::ItemContext& context, item::WorkerRegexes& local);

// The first `count` characters of GBK text (a double-byte character counts as one).
std::string FirstCharacters(std::string_view text, std::size_t count);

// A sale or alias name as the `zly` option cuts it: longer than 16 bytes → first eight characters.
std::string CutLongSaleName(std::string_view name, bool trimLongSaleNames);

// Non-overlapping occurrences of `needle` (0 for an empty needle).
std::size_t CountOccurrences(std::string_view text, std::string_view needle);

}  // namespace pelgrane::stages
