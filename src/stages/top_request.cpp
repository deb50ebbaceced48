/*
 * Builds a signed gateway address from the caller's parameters and the system pairs. The signature
 * depends on the order of steps: pairs are completed, sorted and stripped of empty ones, then one
 * loop writes both the text to sign and the query, so the two hold the same pairs in the same
 * order. Blanks are encoded only afterwards.
 */
#include "stages/top_request.h"

#include <algorithm>

#include "platform/local_time.h"
#include "text/gbk_search.h"
#include "text/md5_hex.h"

namespace pelgrane::stages {

std::string TopTimestamp(std::time_t when) {
  const std::tm local = platform::LocalTimeParts(when);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

std::string BuildTopRequestUrl(std::string_view gatewayHost, std::string_view appKey, std::string_view appSecret,
                               std::string_view session, std::string_view format, std::string_view signMethod,
                               std::string_view method, std::vector<TopParameter> parameters,
                               std::string_view timestamp) {
  if (appKey.empty() || appSecret.empty()) return {};
  parameters.push_back({"app_key", std::string(appKey)});
  parameters.push_back({"format", format.empty() ? "xml" : std::string(format)});
  parameters.push_back({"sign_method", signMethod.empty() ? "md5" : std::string(signMethod)});
  parameters.push_back({"v", "2.0"});
  parameters.push_back({"method", std::string(method)});
  parameters.push_back({"session", std::string(session)});
  parameters.push_back({"timestamp", timestamp.empty() ? TopTimestamp(std::time(nullptr)) : std::string(timestamp)});

  // std::string compares through char_traits<char>, which orders bytes as unsigned.
  std::stable_sort(parameters.begin(), parameters.end(),
                   [](const TopParameter& a, const TopParameter& b) { return a.name < b.name; });
  // An empty session, for example, drops out here, before signing, so it is in neither the signed
  // text nor the address.
  std::erase_if(parameters, [](const TopParameter& p) { return p.name.empty() || p.value.empty(); });

  std::string signedText(appSecret);
  std::string query;
  // With secret S and the pairs a=1 and b=2, the signed text becomes Sa1b2S and the query a=1&b=2.
  for (const TopParameter& p : parameters) {
    signedText += p.name + p.value;
    if (!query.empty()) query += '&';
    query += p.name + "=" + p.value;
  }
  signedText += appSecret;
  // The sign joins after hashing, since it cannot cover itself; the leading "&" is right because
  // v=2.0 always leaves the query non-empty.
  query += "&sign=" + text::AsciiUpper(text::Md5Hex(signedText));

  std::string address = "http://" + std::string(gatewayHost) + "/router/rest?";
  for (char c : query) {
    if (c == ' ') {
      address += "%20";
    } else {
      address += c;
    }
  }
  return address;
}

}  // namespace pelgrane::stages
