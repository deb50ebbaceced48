#pragma once
// The page fetch collection uses in the program: PageRequest with the address alone
// (GET, the 60-second limit, redirects followed, the shared cookie store).
#include <string>

namespace pelgrane::collect {

std::string FetchCollectPage(const std::string& address);

}  // namespace pelgrane::collect
