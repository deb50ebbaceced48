#pragma once
// Taking a request address apart into what the connection needs and the URL libcurl gets.
#include <optional>
#include <string>
#include <string_view>

namespace pelgrane::net {

struct RequestAddress {
  bool secure = false;  // "https://"
  std::string host;     // lower case
  int port = 80;        // given after the host, else 80 / 443 by scheme
  std::string target;   // path and query, "/" when the address has none
  std::string url;      // scheme://host:port/target with unsafe bytes percent-encoded
};

// True when the address starts with "http://" or "https://" in any letter case.
bool HasHttpScheme(std::string_view address);

// Splits an address that starts with a scheme. The host ends at the first "/", "?" or "#".
// Nothing when the host is empty or not a plain host name or IPv4 address, or the port is not
// a number from 1 to 65535: such an exchange fails without reaching the network.
std::optional<RequestAddress> ParseRequestAddress(std::string_view address);

}  // namespace pelgrane::net
