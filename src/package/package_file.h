#pragma once
// The bytes of the package file.
#include <string>
#include <string_view>

namespace pelgrane::package {

// The chosen header (header4 for version 4, header5 otherwise) followed by the rendered
// rows with their placeholders resolved: GBK bytes, CR LF line ends, no byte-order mark.
// Rows stay in the order they were appended; line breaks inside contents stay as they are.
std::string ComposePackageFile(std::string_view packageRows, int formatVersion);

}  // namespace pelgrane::package
