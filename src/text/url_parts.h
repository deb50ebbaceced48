#pragma once
// An address taken apart into host, path and port (plain text work, no URL library): the login
// takes the marketplace's cookie domains from the hosts in deployment.ini with it.
#include <string>
#include <string_view>

namespace pelgrane::text {

// Host name in lower case, without scheme, path or port.
std::string UrlHost(std::string_view address);
// Path and query from the first "/" after the host, or "/".
std::string UrlPath(std::string_view address);
// Port number after the host's ":", else 80.
int UrlPort(std::string_view address);

}  // namespace pelgrane::text
