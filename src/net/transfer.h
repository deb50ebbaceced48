#pragma once
// One HTTP exchange as the network thread runs it: what the engines ask for (TransferSpec)
// and what comes back (TransferResult). The engines translate their own parameters into a
// transfer; nothing here knows about any engine's defaults.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace pelgrane::net {

class TrustStore;

// A response body larger than this is not kept: the transfer stops and counts as failed,
// so a hostile or broken server cannot exhaust memory.
inline constexpr std::size_t kMaxResponseBodyBytes = 32u * 1024u * 1024u;
// Raw response header text above this size fails the transfer the same way.
inline constexpr std::size_t kMaxResponseHeaderBytes = 256u * 1024u;
// Redirect chains longer than this fail (a loop would otherwise never end).
inline constexpr long kMaxRedirects = 20;

struct TransferSpec {
  std::string url;     // absolute http:// or https:// address handed to libcurl
  std::string method;  // request-line verb exactly as it is to be sent
  bool sendBody = false;
  std::string body;
  // Header lines in the order they are sent, without line ends. A line "Name:" with nothing
  // after the colon suppresses a header libcurl would otherwise add by itself.
  std::vector<std::string> headerLines;
  std::string userAgent;  // empty = no agent of libcurl's own (the header lines may carry one)

  // The shared cookie store: consulted for the Cookie header and updated from responses.
  bool useCookieStore = false;
  std::string storeCookie;  // with useCookieStore: extra name=value text merged into its Cookie line
  // Not empty: the final response's Set-Cookie lines are written into the store for this host.
  std::string storeResponseCookiesForHost;

  std::string proxy;  // "host:port"; empty = direct (environment proxies are never used)
  std::string proxyUser, proxyPassword;
  std::string userName, password;  // server credentials, offered when the server asks
  bool followRedirects = true;

  // Limits enforced on the network thread; zero = none. The caller's deadline is separate.
  std::chrono::milliseconds connectLimit{0};  // name resolution and connection
  // No byte sent or received for this long, counted from when the request is ready to go out
  // (body bytes count as they arrive, response head bytes a whole line at a time).
  std::chrono::milliseconds idleLimit{0};

  // Set by another thread to abort the transfer (an engine stop); checked at least every 200 ms.
  const std::atomic<bool>* cancel = nullptr;
  // Certificates trusted for TLS, parsed once and shared; null = libcurl's default store.
  std::shared_ptr<const TrustStore> caBundle;
};

enum class TransferOutcome {
  Completed,    // the exchange ran to its end (any HTTP status)
  Failed,       // libcurl error: connection, TLS, protocol, truncated body, ...
  TooLarge,     // body or header cap exceeded
  IdleTimeout,  // the idle or connection limit of the transfer passed
  Cancelled,    // the cancel flag was set
};

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::Failed;
  long status = 0;
  std::string body;
  // Status line and header lines of the final response, each ended by "\r\n".
  std::string rawHeaders;
  std::string finalUrl;  // the address of the final response, after any redirects followed
  std::string error;     // libcurl's error text, for diagnostics only

  bool Completed() const { return outcome == TransferOutcome::Completed; }
};

}  // namespace pelgrane::net
