#pragma once
// PageRequest: fetch one web address (Taobao and Tmall pages, the stock document) and return
// the response body. The caller waits with a deadline, through its thread's wait hook when it
// has one, and gets TimeoutMessage() in place of the page when the deadline passes.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "net/transfer.h"

namespace pelgrane::net {

inline constexpr std::chrono::seconds kPageRequestDefaultTimeout{60};
inline constexpr char kPageRequestAgent[] =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; "
    ".NET CLR 3.5.21022)";
inline constexpr char kPageRequestAccept[] =
    "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

// The body returned when the deadline passes (GBK): "超时返回，指定网站不能访问，……".
const std::string& TimeoutMessage();

struct PageRequestOptions {
  int method = 0;       // 1 = POST, anything else = GET
  std::string proxy;    // "host:port" for http:// addresses; empty = direct
  std::string headers;  // extra lines, each ended by "\r\n"
  std::string postBody;
  std::string cookie;                      // Cookie header value; not blank = the shared store is left alone
  std::optional<int> timeoutSeconds;       // not given = 60 s; 0 = an immediate deadline
  std::string* responseHeaders = nullptr;  // receives the raw response header text
  int conversion = 0;                      // 1 = Utf8ToGbk, 2 = Big5ToSimplifiedGbk, other = raw bytes
  std::string* responseCookies = nullptr;  // receives "name=value;" per response cookie
  bool followRedirects = true;
  long* responseStatus = nullptr;       // receives the final response's status; 0 when none came
  std::string* finalAddress = nullptr;  // receives the final response's address (after redirects)
};

std::string PageRequest(std::string_view address, const PageRequestOptions& options = {});

// The exchange PageRequest runs for these arguments and its deadline; nothing when the address
// is blank (no request at all). Exposed so the composed request can be checked without a server.
struct PreparedRequest {
  TransferSpec transfer;
  std::chrono::milliseconds deadline{0};
};
std::optional<PreparedRequest> PreparePageRequest(std::string_view address, const PageRequestOptions& options);

}  // namespace pelgrane::net
