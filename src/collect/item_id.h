#pragma once
// What an item id may be. Ids come from page text, result pages and list files and travel on
// into request addresses and headers, so every place where an id enters the job list checks
// it here: an item id is decimal digits. Ids are stored as found, so blanks (ASCII or
// full-width spaces) around the digits are let through; nothing else is.
#include <string_view>

namespace pelgrane::collect {

// True when `id`, without blanks at its ends, is one or more ASCII digits.
bool IsItemId(std::string_view id);

}  // namespace pelgrane::collect
