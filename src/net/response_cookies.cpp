/*
 * Extracts cookies from a raw response header block in three shapes: full values, "name=value;"
 * runs, and a "; "-joined list. Each function walks the same line split, whose views point into
 * the caller's header text and stay valid only as long as that text does. SetCookieValues compares
 * the whole header name, while the other two search for the header text within the line.
 */
#include "net/response_cookies.h"

#include "text/gbk_search.h"

namespace pelgrane::net {
namespace {

std::vector<std::string_view> HeaderLines(std::string_view rawHeaders) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < rawHeaders.size()) {
    std::size_t end = rawHeaders.find("\r\n", start);
    if (end == std::string_view::npos) end = rawHeaders.size();
    lines.push_back(rawHeaders.substr(start, end - start));
    // After a last line without "\r\n" this lands past the end, which simply stops the loop.
    start = end + 2;
  }
  return lines;
}

// The text after `start` up to the next ";", or to the end of the line when the cookie carries
// no attribute and so no ";". Empty when `start` is missing.
std::string_view SliceToSemicolon(std::string_view line, std::string_view start) {
  const std::size_t found = text::FindText(line, start);
  if (found == text::npos) return {};
  const std::string_view rest = line.substr(found + start.size());
  // Without a semicolon find gives npos, and substr then takes the whole rest.
  return rest.substr(0, rest.find(';'));
}

}  // namespace

std::vector<std::string> SetCookieValues(std::string_view rawHeaders) {
  std::vector<std::string> values;
  for (std::string_view line : HeaderLines(rawHeaders)) {
    const std::size_t colon = line.find(':');
    // Skips the status line and blank lines, which have no header name.
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (text::AsciiLower(name) != "set-cookie") continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    values.emplace_back(value);
  }
  return values;
}

std::string PageCookieText(std::string_view rawHeaders) {
  // The blank belongs to the searched text, so what follows it begins at the cookie's name.
  static constexpr std::string_view kName = "Set-Cookie: ";
  std::string cookies;
  for (std::string_view line : HeaderLines(rawHeaders)) {
    const std::size_t at = text::FindText(line, kName, 0, true);
    if (at == text::npos) continue;
    const std::string_view rest = line.substr(at + kName.size());
    // A cookie without attributes has no ";": then the whole rest is its name=value.
    const std::size_t semicolon = rest.find(';');
    cookies.append(rest.substr(0, semicolon)).append(";");
  }
  return cookies;
}

void AppendJoinedCookieText(std::string_view rawHeaders, std::string& text) {
  if (text::FindText(rawHeaders, "Set-Cookie:") == text::npos) return;
  for (std::string_view line : HeaderLines(rawHeaders)) {
    if (text::FindText(line, "Set-Cookie") == text::npos) continue;
    // The first "=" on the line follows the cookie name, so "Set-Cookie: a=; path=/" yields an
    // empty value and is left out.
    if (SliceToSemicolon(line, "=").empty()) continue;
    // Depends on the text, not on a counter, so entries the caller already had are separated too:
    // "x=1" plus "a=1" gives "x=1; a=1".
    if (!text.empty()) text += "; ";
    text += text::TrimBlanks(SliceToSemicolon(line, "Set-Cookie:"));
  }
}

}  // namespace pelgrane::net
