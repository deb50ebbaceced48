/*
 * Composes one service exchange from an address and options, runs it, and hands back the body with
 * its status. Headers are first completed as a single text, then split into lines, and only after
 * that are duplicate lengths removed and a Cookie line inserted. When no usable result comes back,
 * the answer is empty and the caller's output pointers are left unwritten.
 */
#include "net/service_request.h"

#include <algorithm>

#include "net/header_lines.h"
#include "net/network_setup.h"
#include "net/request_address.h"
#include "net/response_cookies.h"
#include "net/transfer_wait.h"
#include "text/gbk_search.h"
#include "text/header_line.h"

namespace pelgrane::net {
namespace {

// Steps by whole GBK characters because the full-width blank A1 A1 can also appear across two
// neighbours: in B0 A1 A1 A2 a byte search would cut both characters apart.
std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size(); i += text::GbkCharLength(text, i)) {
    const std::size_t length = text::GbkCharLength(text, i);
    const std::string_view character = text.substr(i, length);
    if (character == " " || character == "\xA1\xA1") continue;
    kept.append(character);
  }
  return kept;
}

bool IsBlank(std::string_view text) { return text::TrimBlanks(text).empty(); }

bool IsContentLengthLine(std::string_view line) { return text::AsciiLower(line.substr(0, 15)) == "content-length:"; }

}  // namespace

std::optional<PreparedRequest> PrepareServiceRequest(std::string_view address, const ServiceRequestOptions& options) {
  const std::string verb = text::AsciiUpper(options.method);
  // An empty verb passes and is treated as GET.
  if (!verb.empty() && verb != "GET" && verb != "POST") return std::nullopt;
  const bool post = verb == "POST";

  std::string a = text::TrimBlanks(address);
  if (a.empty()) return std::nullopt;
  // An address that cannot be parsed still gives a prepared request, but with an empty URL, which
  // ServiceRequestAnswer checks before running anything.
  const std::optional<RequestAddress> target = ParseRequestAddress(HasHttpScheme(a) ? a : "http://" + a);

  PreparedRequest prepared;
  TransferSpec& transfer = prepared.transfer;
  transfer.url = target ? target->url : std::string();
  transfer.userAgent = kServiceRequestAgent;
  transfer.method = post ? "POST" : "GET";

  std::string h = options.headers;
  if (!HeaderTextHas(h, "Accept: ")) h += kServiceRequestAccept;
  if (!HeaderTextHas(h, "Referer: ")) h += text::HeaderLine("Referer", address.substr(0, address.find('#')));
  if (!HeaderTextHas(h, "Accept-Language: ")) h += "Accept-Language: zh-cn\r\n";
  if (post) {
    transfer.sendBody = true;
    transfer.body = options.postBody;
    if (!options.postBody.empty()) {
      if (!HeaderTextHas(h, "Content-Type: ")) h += "Content-Type: application/x-www-form-urlencoded\r\n";
      // Must remain the last line appended to the text: the clean-up after the split keeps the
      // last line and drops earlier lengths.
      h += "Content-Length: " + std::to_string(options.postBody.size()) + "\r\n";
    }
  }
  std::vector<std::string> lines = SplitHeaderText(h);
  if (post && !options.postBody.empty()) {
    // Exactly one Content-Length, the body's own: a second, different one breaks the request.
    const auto own = std::prev(lines.end());
    // The range stops before the last line, so that one survives. With a 12-byte body and a
    // caller's "Content-Length: 5", only "Content-Length: 12" is left.
    lines.erase(std::remove_if(lines.begin(), own, [](const std::string& line) { return IsContentLengthLine(line); }),
                own);
  }

  const bool cookieGiven = !IsBlank(options.cookie);
  // Three cases: a blank cookie uses the store alone, a given cookie with storeCookies uses both,
  // and a given cookie without it bypasses the store and travels as a plain header line.
  transfer.useCookieStore = !cookieGiven || options.storeCookies;
  if (cookieGiven && transfer.useCookieStore) {
    transfer.storeCookie = text::HeaderValue(options.cookie);  // merged into the store's Cookie line
  } else if (cookieGiven) {
    lines.insert(lines.begin(), "Cookie: " + text::HeaderValue(options.cookie));
  }
  // Runs after the Cookie line is in place, so it works on the final list.
  SuppressAddedHeaders(lines, transfer.sendBody);
  transfer.headerLines = std::move(lines);

  const std::string proxy = WithoutBlanks(options.proxy);
  if (target && !target->secure) transfer.proxy = proxy;
  // One non-blank field is enough to send both, and they go out unstripped; blanks are removed
  // only for this test.
  if (!WithoutBlanks(options.userName).empty() || !WithoutBlanks(options.password).empty()) {
    transfer.userName = options.userName;
    transfer.password = options.password;
  }
  transfer.followRedirects = true;
  transfer.caBundle = TrustedCaBundle();

  const int seconds =
      options.timeoutSeconds > 0 ? options.timeoutSeconds : static_cast<int>(kServiceRequestDefaultTimeout.count());
  // The long long factor keeps the product from overflowing int: 3,000,000 seconds would already
  // exceed 32 bits.
  prepared.deadline = std::chrono::milliseconds(seconds * 1000LL);
  return prepared;
}

ServiceAnswer ServiceRequestAnswer(std::string_view address, const ServiceRequestOptions& options) {
  std::optional<PreparedRequest> prepared = PrepareServiceRequest(address, options);
  if (!prepared || prepared->transfer.url.empty()) return {};
  // With pumpMessages the deadline still counts from the start, however many events arrive.
  const WaitRules rules{prepared->deadline, /*useHook=*/options.pumpMessages, /*deadlineWins=*/false};
  std::optional<TransferResult> result = RunTransfer(std::move(prepared->transfer), rules);
  // Other failed outcomes pass through, so a transfer cut short still delivers its partial body,
  // with the complete flag telling it apart.
  if (!result || result->outcome == TransferOutcome::TooLarge || result->outcome == TransferOutcome::Cancelled) {
    return {};
  }
  if (options.responseHeaders != nullptr) *options.responseHeaders = result->rawHeaders;
  if (options.responseCookies != nullptr) {
    std::string cookies;
    AppendJoinedCookieText(result->rawHeaders, cookies);
    *options.responseCookies = std::move(cookies);
  }
  return ServiceAnswer{std::move(result->body), result->status, result->Completed(), std::move(result->finalUrl)};
}

std::string ServiceRequest(std::string_view address, const ServiceRequestOptions& options) {
  return ServiceRequestAnswer(address, options).body;
}

}  // namespace pelgrane::net
