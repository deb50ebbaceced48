#pragma once
// ComHttpFetch: the description-picture download with its own short time limits, no shared
// cookie store, and the request headers of the platform's HTTP request objects ("Referrer"
// spelled with a double r). It runs synchronously for the calling worker.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "net/page_request.h"

namespace pelgrane::net {

inline constexpr std::chrono::seconds kComFetchDefaultPhaseLimit{15};
// The agent the platform's HTTP request object announces by itself.
inline constexpr char kComFetchAgent[] = "Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)";
inline constexpr char kComFetchAccept[] =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

struct ComFetchOptions {
  std::string method;                      // empty = "GET"; sent as given
  std::string body;                        // sent for any method when not empty
  std::string cookie;                      // Cookie header when not empty
  std::string* responseCookies = nullptr;  // response cookies are appended ("; " between)
  std::string proxy;                       // proxy for every address when not empty
  int timeoutSeconds = 0;                  // limit per phase; 0 (or less) = 15 s
  std::string proxyUser, proxyPassword;    // only with a proxy and a non-empty user
  std::string referer;                     // empty = the address itself
};

std::string ComHttpFetch(std::string_view address, const ComFetchOptions& options = {});

// The exchange and its limits: connection (name resolution and connect, one phase limit each),
// idle time while sending or receiving (one phase limit: no byte for that long, however slowly
// bytes came before), and the whole exchange (four phase limits) as the caller's deadline.
// Nothing when the address has no http(s) scheme.
std::optional<PreparedRequest> PrepareComHttpFetch(std::string_view address, const ComFetchOptions& options);

}  // namespace pelgrane::net
