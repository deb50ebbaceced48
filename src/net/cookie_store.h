#pragma once
// The process-wide cookie store shared by PageRequest and ServiceRequest. Requests without a
// cookie text of their own send its cookies and keep it up to date; the login browser of the
// desktop window feeds it the cookies of the user's login.
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::net {

// Adds cookies, one per line. A line is either in the Netscape cookie-file format
// (domain, subdomains TRUE/FALSE, path, secure TRUE/FALSE, expiry in epoch seconds or 0 for
// the session, name, value; separated by tabs) or "Set-Cookie: ..." as a server sends it,
// which then needs the `host` it came from. A cookie with an expiry in the past deletes the
// stored one of the same name, domain and path. Returns the number of lines taken.
int ImportCookies(std::string_view lines, std::string_view host = {});

// Every stored cookie as a Netscape cookie-file line.
std::vector<std::string> ExportCookies();

void ClearCookies();

}  // namespace pelgrane::net
