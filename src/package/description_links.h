#pragma once
// Hyperlink handling in the descriptions of all package rows. Descriptions sit inside the
// rows with their quotes doubled, so an attribute reads href=""…"".
#include <string>
#include <string_view>

namespace pelgrane::package {

// removeLinks: every "<a…>" and "</a>" tag disappears, the link text stays.
// Otherwise every href=""…"" gets replacementLink, taken as literal text.
// Letter case is ignored in both patterns.
std::string ProcessDescriptionLinks(std::string_view packageRows, bool removeLinks, std::string_view replacementLink);

}  // namespace pelgrane::package
