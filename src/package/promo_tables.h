#pragma once
// Removing promotion tables from the descriptions of all package rows.
#include <string>
#include <string_view>

namespace pelgrane::package {

// Removes every "<TABLE" + blank or ">" … nearest "</TABLE>" (letter case ignored, across
// lines). A table left open runs on into the following rows, up to the next closing tag.
std::string RemovePromoTables(std::string_view packageRows);

}  // namespace pelgrane::package
