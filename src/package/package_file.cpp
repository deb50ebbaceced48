#include "package/package_file.h"

#include "package/csv_headers.h"
#include "package/field_escape.h"

namespace pelgrane::package {

std::string ComposePackageFile(std::string_view packageRows, int formatVersion) {
  const std::string_view header = formatVersion == 4 ? header4 : header5;
  // Resolved straight into the file's bytes: no second copy of a package of tens of megabytes.
  std::string bytes;
  bytes.reserve(header.size() + packageRows.size());
  bytes.append(header);
  AppendResolvedPlaceholders(bytes, packageRows);
  return bytes;
}

}  // namespace pelgrane::package
