/*
 * Turns a caller's options into one transfer description and runs it to its end.
 * PrepareComHttpFetch sends nothing itself: it checks the address, then settles method, headers,
 * proxy and limits, and hands back the spec with its deadline. ComHttpFetch gives that to
 * RunTransfer and returns the body, or an empty string on failure, which a caller cannot tell from
 * an empty answer.
 */
#include "net/com_http_fetch.h"

#include "net/header_lines.h"
#include "net/network_setup.h"
#include "net/request_address.h"
#include "net/response_cookies.h"
#include "net/transfer_wait.h"

namespace pelgrane::net {

std::optional<PreparedRequest> PrepareComHttpFetch(std::string_view address, const ComFetchOptions& options) {
  const std::optional<RequestAddress> target = ParseRequestAddress(address);
  if (!target) return std::nullopt;

  PreparedRequest prepared;
  TransferSpec& transfer = prepared.transfer;
  transfer.url = target->url;
  transfer.method = options.method.empty() ? std::string("GET") : options.method;
  // A POST without data still counts as having a body, so it goes out as a zero-length post, not
  // as a bare custom method. The comparison is case-sensitive.
  transfer.sendBody = !options.body.empty() || transfer.method == "POST";
  transfer.body = options.body;
  transfer.userAgent = kComFetchAgent;

  // The address itself refers without its fragment, which is never sent.
  const std::string referer =
      options.referer.empty() ? std::string(address.substr(0, address.find('#'))) : options.referer;
  std::vector<std::string> lines{
      "Referrer: " + referer,
      std::string("Accept: ") + kComFetchAccept,
      "Accept-Language: zh-cn",
      "Content-Type: application/x-www-form-urlencoded",
  };
  if (!options.cookie.empty()) lines.push_back("Cookie: " + options.cookie);
  // A value with a line break would smuggle in header lines; the request object refuses those.
  for (std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) line = line.substr(0, line.find_first_of("\r\n"));
  }
  // Accept and Content-Type are already in the list, so the only line this adds is the removal of
  // Expect.
  SuppressAddedHeaders(lines, transfer.sendBody);
  transfer.headerLines = std::move(lines);

  transfer.useCookieStore = false;
  transfer.proxy = options.proxy;
  if (!options.proxy.empty() && !options.proxyUser.empty()) {
    transfer.proxyUser = options.proxyUser;
    transfer.proxyPassword = options.proxyPassword;
  }
  transfer.followRedirects = true;
  transfer.caBundle = TrustedCaBundle();

  const std::chrono::milliseconds phase = options.timeoutSeconds > 0
                                              ? std::chrono::milliseconds(options.timeoutSeconds * 1000LL)
                                              : std::chrono::milliseconds(kComFetchDefaultPhaseLimit);
  // With timeoutSeconds = 5 the limits are 10 s to connect, 5 s without a byte and 20 s overall;
  // the default gives 30, 15 and 60 s.
  transfer.connectLimit = 2 * phase;
  transfer.idleLimit = phase;
  prepared.deadline = 4 * phase;
  return prepared;
}

std::string ComHttpFetch(std::string_view address, const ComFetchOptions& options) {
  std::optional<PreparedRequest> prepared = PrepareComHttpFetch(address, options);
  if (!prepared) return {};
  const WaitRules rules{prepared->deadline, /*useHook=*/false, /*deadlineWins=*/false};
  std::optional<TransferResult> result = RunTransfer(std::move(prepared->transfer), rules);
  // Any failure of the exchange (time limit, connection, truncated answer) leaves no body.
  if (!result || !result->Completed()) return {};
  // rawHeaders holds the last response only, so cookies set by a redirect hop are not appended. A
  // failed fetch leaves the caller's string untouched.
  if (options.responseCookies != nullptr) AppendJoinedCookieText(result->rawHeaders, *options.responseCookies);
  return std::move(result->body);
}

}  // namespace pelgrane::net
