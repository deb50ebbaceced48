#pragma once
// The run-end clean-up works on the description columns of the rendered rows only: the other
// columns hold page text too (price, quantity), some of it unquoted, and a tag pattern that
// started in one of them could run on over the commas between unquoted fields.
#include <functional>
#include <string>
#include <string_view>

namespace pelgrane::package {

// Rendered rows (RenderRow's form, placeholders kept) with `clean` applied to the content of
// each description field — 4.x 宝贝描述, 5.x description and wireless_desc — and every other
// byte as it was. A row that does not read as rendered rows do is left as it is from there on.
std::string CleanDescriptionFields(std::string_view packageRows, int formatVersion,
                                   const std::function<std::string(std::string_view)>& clean);

}  // namespace pelgrane::package
