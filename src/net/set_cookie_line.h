#pragma once
// Turning one Set-Cookie header value into a line of the Netscape cookie-file format, the form
// in which the shared cookie store takes cookies that it did not receive itself.
#include <ctime>
#include <string>
#include <string_view>

namespace pelgrane::net {

// `setCookie` is the header value ("name=value; Path=/; ..."), received from `host`.
// Without a Domain attribute the cookie belongs to the host alone; a Domain that does not
// cover the host is refused (empty result), as a browser would. Without a Path the cookie
// holds for the whole host ("/"). Max-Age wins over Expires; a cookie whose lifetime has
// ended gets an expiry in the past so that it replaces, and thereby deletes, a stored one.
// Empty when the value has no name or cannot be written as one line.
std::string NetscapeLineFromSetCookie(std::string_view host, std::string_view setCookie,
                                      std::time_t now = std::time(nullptr));

}  // namespace pelgrane::net
