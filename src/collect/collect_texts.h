#pragma once
// The fixed texts of address collection (hints, log messages, markers), in GBK.
// Sources are UTF-8, so each text is converted once on first use.
#include <string>
#include <string_view>

namespace pelgrane::collect {

// GBK form of a UTF-8 literal, converted once per distinct literal address.
const std::string& Gbk(std::string_view utf8);

}  // namespace pelgrane::collect
