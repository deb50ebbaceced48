#pragma once
// Entries of the `picture` column. N is the picture's 32-digit name without folder or
// extension; the .tbi file lies in the picture folder named like the CSV file.
#include <cstddef>
#include <string>
#include <string_view>

namespace pelgrane::package {

// Main picture at 0-based position: 4.x N:0:p:|;   5.x N:1:p:|;
std::string FormatMainPictureEntry(std::string_view name, std::size_t position, int formatVersion);

// Sale-property picture of the sale value pid:vid: 4.x N:1:0:pid:vid|;   5.x N:2:0:pid:vid|;
std::string FormatSalePictureEntry(std::string_view name, std::string_view pidVid, int formatVersion);

}  // namespace pelgrane::package
