#pragma once
// The description pictures a description refers to on this machine: "file://" + path in
// the HTML description (inside src="…" or background="…", up to the quote that opened the
// value, so a path may hold the other quote, "<" or ">") and a bare path between <img> and
// </img> in the mobile description. Remote addresses are not local references. GBK in, GBK
// paths out (file addresses first, then mobile ones), each as written: the picture stage
// writes paths plain, so nothing is percent-decoded.
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::package {

std::vector<std::string> LocalPictureReferences(std::string_view description);

}  // namespace pelgrane::package
