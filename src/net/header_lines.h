#pragma once
// From a caller's header text ("Name: value\r\n" lines, see text/header_line.h) to the header
// lines libcurl sends, and back out of the headers libcurl would add on its own: the server
// must see what the caller composed and nothing else.
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::net {

// True when `name` occurs anywhere in the header text, letter case ignored.
bool HeaderTextHas(std::string_view headerText, std::string_view name);

// The non-empty lines of the header text in order (separated by "\r\n" or "\n"). A line
// "Name:" without a value stays an empty header instead of becoming libcurl's removal form.
// A CR inside a line is removed: some servers end a header line at a bare CR.
std::vector<std::string> SplitHeaderText(std::string_view headerText);

// True when one of the lines is a header called `name` (letter case ignored).
bool HasHeaderLine(const std::vector<std::string>& lines, std::string_view name);

// Appends removal lines for what libcurl adds unasked: "Accept: */*", "Expect: 100-continue"
// and, for a request with a body, its form Content-Type.
void SuppressAddedHeaders(std::vector<std::string>& lines, bool withBody);

}  // namespace pelgrane::net
