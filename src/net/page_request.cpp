#include "net/page_request.h"

#include "net/header_lines.h"
#include "net/network_setup.h"
#include "net/request_address.h"
#include "net/response_cookies.h"
#include "net/transfer_wait.h"
#include "text/charset.h"
#include "text/gbk_search.h"
#include "text/header_line.h"

namespace pelgrane::net {
namespace {

bool IsBlank(std::string_view text) { return text::TrimBlanks(text).empty(); }

}  // namespace

const std::string& TimeoutMessage() {
  static const std::string message =
      text::Utf8ToGbk("超时返回，指定网站不能访问，或者你的网络出现问题，你可以把参数中的＂超时返回＂的值设置长一些。");
  return message;
}

std::optional<PreparedRequest> PreparePageRequest(std::string_view address, const PageRequestOptions& options) {
  // Pasted addresses often carry blanks around them; they are never part of the address.
  std::string a = text::TrimBlanks(address);
  if (a.empty()) return std::nullopt;
  if (!HasHttpScheme(a)) a = "http://" + a;

  PreparedRequest prepared;
  TransferSpec& transfer = prepared.transfer;
  const std::optional<RequestAddress> target = ParseRequestAddress(a);
  // An unusable host still makes an exchange that fails; the caller gets empty bytes.
  transfer.url = target ? target->url : std::string();

  std::string h = options.headers;
  if (!HeaderTextHas(h, "User-Agent:")) transfer.userAgent = kPageRequestAgent;
  if (!HeaderTextHas(h, "Accept")) h += kPageRequestAccept;
  if (HeaderTextHas(h, "RefererNo")) {
    const std::size_t word = text::FindText(h, "RefererNo");
    if (word != text::npos) h.erase(word, 9);
  } else if (!HeaderTextHas(h, "Referer")) {
    h += text::HeaderLine("Referer", a.substr(0, a.find('#')));  // a fragment is never sent, here neither
  }
  if (!HeaderTextHas(h, "Accept-Language")) h += "Accept-Language: zh-cn\r\n";

  const bool post = options.method == 1;
  transfer.method = post ? "POST" : "GET";
  if (!post) {
    if (!options.cookie.empty()) h += text::HeaderLine("Cookie", options.cookie) + "\r\n";
  } else {
    transfer.sendBody = true;
    transfer.body = options.postBody;
    if (!options.postBody.empty()) {
      if (!HeaderTextHas(h, "Content-Type")) h += "Content-Type: application/x-www-form-urlencoded\r\n";
      if (!HeaderTextHas(h, "Content-Length")) {
        h += "Content-Length: " + std::to_string(options.postBody.size()) + "\r\n";
      }
      if (!options.cookie.empty()) h += text::HeaderLine("Cookie", options.cookie) + "\r\n";
    }
  }
  transfer.headerLines = SplitHeaderText(h);
  SuppressAddedHeaders(transfer.headerLines, transfer.sendBody);

  // A cookie text of the caller's own replaces the shared store for this request; the
  // response's cookies are still written into the store for the request's host.
  transfer.useCookieStore = IsBlank(options.cookie);
  if (!transfer.useCookieStore && target) transfer.storeResponseCookiesForHost = target->host;
  if (target && !target->secure) transfer.proxy = options.proxy;  // the proxy serves http:// only
  transfer.followRedirects = options.followRedirects;
  transfer.caBundle = TrustedCaBundle();

  const int seconds = options.timeoutSeconds.value_or(static_cast<int>(kPageRequestDefaultTimeout.count()));
  prepared.deadline = std::chrono::milliseconds(seconds > 0 ? seconds * 1000LL : 0);
  return prepared;
}

std::string PageRequest(std::string_view address, const PageRequestOptions& options) {
  std::optional<PreparedRequest> prepared = PreparePageRequest(address, options);
  if (!prepared) return {};
  std::string headers;
  std::string body;
  long status = 0;
  std::string finalAddress;
  if (!prepared->transfer.url.empty()) {
    const WaitRules rules{prepared->deadline, /*useHook=*/true, /*deadlineWins=*/true};
    std::optional<TransferResult> result = RunTransfer(std::move(prepared->transfer), rules);
    if (!result) return TimeoutMessage();
    // A body over the size cap and a cancelled request count as failed exchanges.
    if (result->outcome != TransferOutcome::TooLarge && result->outcome != TransferOutcome::Cancelled) {
      headers = std::move(result->rawHeaders);
      body = std::move(result->body);
      status = result->status;
      finalAddress = std::move(result->finalUrl);
    }
  }
  if (options.responseStatus != nullptr) *options.responseStatus = status;
  if (options.finalAddress != nullptr) *options.finalAddress = finalAddress;
  if (options.responseHeaders != nullptr) *options.responseHeaders = headers;
  if (options.responseCookies != nullptr) *options.responseCookies = PageCookieText(headers);
  switch (options.conversion) {
    case 1:
      return text::Utf8ToGbk(body);
    case 2:
      return text::Big5ToSimplifiedGbk(body);
    default:
      return body;
  }
}

}  // namespace pelgrane::net
