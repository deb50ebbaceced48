#pragma once
// Signed requests to the open-platform REST gateway (MD5 sign method).
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::stages {

struct TopParameter {
  std::string name;
  std::string value;
};

// Local time as the gateway wants it: "YYYY-MM-DD hh:mm:ss".
std::string TopTimestamp(std::time_t when);

// The signed gateway address "http://" + gatewayHost + "/router/rest?" + query. The system
// pairs (app_key, format, sign_method, v, method, session, timestamp) are added, all pairs are
// sorted by name byte by byte, pairs with an empty name or value are dropped, and the sign is
// the upper-case MD5 of secret + name1 value1 name2 value2 … + secret over the unencoded values.
// Blanks travel as %20 in the address. Empty format/signMethod mean "xml"/"md5"; an empty
// timestamp means now. Empty when appKey or appSecret is empty.
std::string BuildTopRequestUrl(std::string_view gatewayHost, std::string_view appKey, std::string_view appSecret,
                               std::string_view session, std::string_view format, std::string_view signMethod,
                               std::string_view method, std::vector<TopParameter> parameters,
                               std::string_view timestamp = {});

}  // namespace pelgrane::stages
