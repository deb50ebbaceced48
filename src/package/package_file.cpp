#include "package/package_file.h"

#include "package/csv_headers.h"
#include "package/field_escape.h"

namespace pelgrane::package {

std::string ComposePackageFile(std::string_view packageRows, int formatVersion) {
    std::string bytes(formatVersion == 4 ? header4 : header5);
    bytes += ResolvePlaceholders(packageRows);
    return bytes;
}

}  // namespace pelgrane::package
