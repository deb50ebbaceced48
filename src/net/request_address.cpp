/*
 * Cuts an http or https address into scheme, host, port and target, then rebuilds one uniform URL
 * from those parts. Parsing runs left to right, and the first unusable part ends it with an empty
 * result, so callers never see a half-filled address. Percent-encoding touches the URL alone; the
 * separate target keeps its bytes as given.
 */
#include "net/request_address.h"

#include <charconv>

#include "text/gbk_search.h"

namespace pelgrane::net {
namespace {

// Only the text is lowered, so the prefix must be passed in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text::AsciiLower(text.substr(0, prefix.size())) == prefix;
}

// Expects a lowered host. "[" and "@" are not in the set, which rejects IPv6 literals and
// "user@host".
bool IsHostByte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_'; }

// Bytes a URL cannot carry as they are (blanks, controls, GBK bytes) travel percent-encoded.
std::string EncodeTarget(std::string_view target) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(target.size());
  for (const char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    // "%" passes unchanged, so escapes already present are not encoded twice: "a b%20" becomes
    // "a%20b%20".
    if (byte <= 0x20 || byte >= 0x7F) {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

}  // namespace

bool HasHttpScheme(std::string_view address) {
  return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

std::optional<RequestAddress> ParseRequestAddress(std::string_view address) {
  RequestAddress parts;
  if (StartsWithNoCase(address, "https://")) {
    parts.secure = true;
    address.remove_prefix(8);
  } else if (StartsWithNoCase(address, "http://")) {
    address.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  // The authority is cut off first so that a colon in the path or query is not taken for the port
  // separator.
  const std::size_t authorityEnd = address.find_first_of("/?#");
  const std::string_view authority = address.substr(0, authorityEnd);
  std::string_view rest = authorityEnd == std::string_view::npos ? std::string_view() : address.substr(authorityEnd);

  const std::size_t colon = authority.find(':');
  parts.host = text::AsciiLower(authority.substr(0, colon));
  if (parts.host.empty()) return std::nullopt;
  for (const char c : parts.host) {
    if (!IsHostByte(c)) return std::nullopt;
  }
  parts.port = parts.secure ? 443 : 80;
  if (colon != std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // from_chars stops at the first non-digit, hence the end check: "80x" fails there, "host:" on
    // the empty digits, "-5" on the range.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) {
      return std::nullopt;
    }
    parts.port = port;
  }
  if (!rest.empty() && rest.front() == '#') rest = {};  // a fragment is never sent
  // A query directly after the host gets its slash here: "?a=1" becomes "/?a=1".
  parts.target = rest.empty() ? std::string("/") : (rest.front() == '/' ? std::string(rest) : "/" + std::string(rest));
  parts.url = std::string(parts.secure ? "https://" : "http://") + parts.host + ":" + std::to_string(parts.port) +
              EncodeTarget(parts.target);
  return parts;
}

}  // namespace pelgrane::net
