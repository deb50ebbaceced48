/*
 * Turns one Set-Cookie value into a cookie-file line of seven tab-separated fields: domain,
 * whole-domain flag, path, secure flag, expiry, name and value. The first piece must be the
 * name=value pair; the attributes after it replace defaults taken from the host, and a later one
 * overrides an earlier one of its kind. An empty string means the cookie was refused.
 */
#include "net/set_cookie_line.h"

#include <curl/curl.h>

#include <charconv>
#include <optional>
#include <vector>

#include "text/gbk_search.h"

namespace pelgrane::net {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A tab inside a field would shift the fields after it, and a line break would start a second
// entry.
bool FitsOnLine(std::string_view text) { return text.find_first_of("\t\r\n") == std::string_view::npos; }

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::string NetscapeLineFromSetCookie(std::string_view host, std::string_view setCookie, std::time_t now) {
  const std::string lowerHost = text::AsciiLower(host);
  if (lowerHost.empty() || !FitsOnLine(lowerHost)) return {};

  std::vector<std::string_view> parts;
  // Puts at least one piece in the list even for empty input, which makes parts.front() below
  // valid.
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = setCookie.find(';', start);
    parts.push_back(
        setCookie.substr(start, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - start));
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  const std::string_view pair = TrimSpaces(parts.front());
  // Splits at the first "=", so "t=a=b" has the name "t" and the value "a=b". An empty value is
  // accepted, an empty name is not.
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view name = TrimSpaces(pair.substr(0, equals));
  const std::string_view value = TrimSpaces(pair.substr(equals + 1));
  if (name.empty() || !FitsOnLine(name) || !FitsOnLine(value)) return {};

  std::string domain = lowerHost;
  bool wholeDomain = false;
  std::string path = "/";
  bool secure = false;
  bool httpOnly = false;
  std::optional<std::time_t> expires;
  std::optional<std::time_t> maxAgeExpiry;

  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string_view attribute = TrimSpaces(parts[i]);
    // For a bare flag such as "Secure" there is no "=", and the whole attribute becomes the key.
    const std::size_t eq = attribute.find('=');
    const std::string key = text::AsciiLower(TrimSpaces(attribute.substr(0, eq)));
    const std::string_view argument =
        eq == std::string_view::npos ? std::string_view() : TrimSpaces(attribute.substr(eq + 1));
    if (key == "domain") {
      std::string_view d = argument;
      while (!d.empty() && d.front() == '.') d.remove_prefix(1);
      if (d.empty()) continue;
      const std::string lowerDomain = text::AsciiLower(d);
      // The added dot makes the match end at a label boundary: "shop.example.com" may set
      // "example.com", but "myexample.com" may not. A mismatch refuses the whole cookie instead of
      // falling back to the host.
      if (lowerDomain != lowerHost && !EndsWith(lowerHost, "." + lowerDomain)) return {};
      if (!FitsOnLine(lowerDomain)) return {};
      domain = lowerDomain;
      wholeDomain = true;
    } else if (key == "path") {
      // An unusable path is ignored and the cookie is kept.
      if (!argument.empty() && argument.front() == '/' && FitsOnLine(argument)) path = std::string(argument);
    } else if (key == "secure") {
      secure = true;
    } else if (key == "httponly") {
      httpOnly = true;
    } else if (key == "max-age") {
      long long seconds = 0;
      const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), seconds);
      if (error == std::errc() && end == argument.data() + argument.size()) {
        // Zero or negative ages become 1, a time long past, because 0 would make it a session
        // cookie. With now at 1000, "60" gives 1060.
        maxAgeExpiry = seconds <= 0 ? std::time_t{1} : now + static_cast<std::time_t>(seconds);
      }
    } else if (key == "expires") {
      // curl_getdate needs a terminated string, which a view into the header does not provide.
      const std::string date(argument);
      const std::time_t when = curl_getdate(date.c_str(), nullptr);
      // 0 would mean "session cookie" in the file format; the epoch is a deletion date.
      if (when != -1) expires = when <= 0 ? std::time_t{1} : when;
    }
  }
  // Max-Age wins over Expires whatever their order; with neither, 0 marks a session cookie.
  const std::time_t expiry = maxAgeExpiry ? *maxAgeExpiry : expires.value_or(0);

  std::string line;
  // libcurl reads this prefix as the HttpOnly mark, not as a comment line, so it must come
  // directly before the domain.
  if (httpOnly) line += "#HttpOnly_";
  line += domain;
  line += wholeDomain ? "\tTRUE\t" : "\tFALSE\t";
  line += path;
  line += secure ? "\tTRUE\t" : "\tFALSE\t";
  line += std::to_string(static_cast<long long>(expiry));
  line += '\t';
  line += name;
  line += '\t';
  line += value;
  return line;
}

}  // namespace pelgrane::net
