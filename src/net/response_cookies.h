#pragma once
// The cookie texts the engines hand back to their callers, cut from the raw response headers
// ("\r\n"-separated status line and header lines of the final response).
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::net {

// The value of every Set-Cookie header line (name matched in any letter case), in order.
std::vector<std::string> SetCookieValues(std::string_view rawHeaders);

// PageRequest's text: for each Set-Cookie line its name=value part followed by ";", with no
// blank between two cookies ("a=1;b=2;"). Empty when the response sets no cookie.
std::string PageCookieText(std::string_view rawHeaders);

// The text of ServiceRequest and ComHttpFetch: the name=value of each cookie whose value is not
// empty (deleted cookies carry an empty one), trimmed of blanks, appended to `text` with "; "
// between entries.
void AppendJoinedCookieText(std::string_view rawHeaders, std::string& text);

}  // namespace pelgrane::net
