#pragma once
// Header blocks of the Taobao Assistant package file (GBK bytes, CR LF line ends).
#include <cstddef>
#include <string_view>

namespace pelgrane::package {

// 4.x: one line of 46 column names.
extern const std::string_view header4;
// 5.x: the version line, the English column names and the Chinese column names.
extern const std::string_view header5;

inline constexpr std::size_t kColumnCount4 = 46;
inline constexpr std::size_t kColumnCount5 = 50;

}  // namespace pelgrane::package
