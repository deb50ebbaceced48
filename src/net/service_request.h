#pragma once
// ServiceRequest: the workers' engine for service endpoints (open-platform gateway, item relay,
// mobile documents, category services, pictures). Fixed agent, 90-second default deadline,
// a plain blocking wait unless asked to run the thread's wait hook; empty bytes on a missed
// deadline, with the abandoned connection closed at once.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "net/page_request.h"

namespace pelgrane::net {

inline constexpr std::chrono::seconds kServiceRequestDefaultTimeout{90};
inline constexpr char kServiceRequestAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr char kServiceRequestAccept[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

struct ServiceRequestOptions {
  std::string method;  // empty or "GET" / "POST" in any letter case
  std::string postBody;
  std::string cookie;                      // sent as a Cookie header when not blank
  std::string* responseCookies = nullptr;  // receives "a=1; b=2" (cookies with a value)
  std::string proxy;                       // "host:port" for http:// addresses when not blank
  int timeoutSeconds = 0;                  // 0 (or less) = 90 s
  bool pumpMessages = false;               // wait through the thread's wait hook
  std::string headers;                     // extra lines, each ended by "\r\n"
  std::string userName, password;          // server credentials when not blank
  std::string* responseHeaders = nullptr;  // receives the raw response header text
  bool storeCookies = false;               // also keep the shared store in use with a cookie text
};

std::string ServiceRequest(std::string_view address, const ServiceRequestOptions& options = {});

// What ServiceRequest returns, with what the bytes alone cannot tell: whether the exchange ran
// to its end and with which status. A cut-short transfer still gives the bytes that arrived.
struct ServiceAnswer {
  std::string body;
  long status = 0;           // of the final response; 0 when none arrived
  bool complete = false;     // the whole answer arrived (the body as long as announced)
  std::string finalAddress;  // of the final response, after any redirects followed

  // A complete answer with a 2xx status: the only kind fit to be kept as data.
  bool CompleteSuccess() const { return complete && status >= 200 && status <= 299; }
};

ServiceAnswer ServiceRequestAnswer(std::string_view address, const ServiceRequestOptions& options = {});

// The exchange ServiceRequest runs and its deadline; nothing when no request is sent at all
// (a method other than GET or POST, a blank address).
std::optional<PreparedRequest> PrepareServiceRequest(std::string_view address, const ServiceRequestOptions& options);

}  // namespace pelgrane::net
