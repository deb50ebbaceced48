#pragma once
// One line of a request's header text ("Name: value\r\n"), as the item stages and the request
// layer compose it. Values come from outside (page text, addresses, item ids, cookies); a line
// break in one would start a header line of its own, so every value loses its CR and LF.
#include <string>
#include <string_view>

namespace pelgrane::text {

// A value as it may stand in a request head: every CR and LF removed.
std::string HeaderValue(std::string_view value);

// "Name: value\r\n", the value passed through HeaderValue.
std::string HeaderLine(std::string_view name, std::string_view value);

}  // namespace pelgrane::text
