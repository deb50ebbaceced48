#include "text/url_parts.h"

#include "text/gbk_search.h"

namespace pelgrane::text {

std::string UrlHost(std::string_view address) {
  std::string rest = ReplaceText(ReplaceText(address, "https://", ""), "http://", "");
  rest = rest.substr(0, rest.find('/'));
  rest = rest.substr(0, rest.find(':'));
  return AsciiLower(rest);
}

std::string UrlPath(std::string_view address) {
  const std::string host = UrlHost(address);
  const std::size_t at = FindText(address, host, 0, true);
  if (at == npos) return "/";
  const std::size_t slash = address.find('/', at + host.size());
  return slash == std::string_view::npos ? std::string("/") : std::string(address.substr(slash));
}

int UrlPort(std::string_view address) {
  // An https address without a port means 443; its explicit port is honoured like http's.
  int defaultPort = 80;
  std::string_view rest = address;
  if (FindText(rest, "http://", 0, true) == 0) {
    rest.remove_prefix(7);
  } else if (FindText(rest, "https://", 0, true) == 0) {
    rest.remove_prefix(8);
    defaultPort = 443;
  }
  rest = rest.substr(0, rest.find('/'));
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return defaultPort;
  // Like a BASIC Val(): the leading digits, 0 when there are none.
  long port = 0;
  for (std::size_t i = colon + 1; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && port < 100000; ++i) {
    port = port * 10 + (rest[i] - '0');
  }
  return static_cast<int>(port);
}

}  // namespace pelgrane::text
