#pragma once
// The loopback "test world": a real HTTP/1.1 server (plain and TLS) on 127.0.0.1 that plays every
// outside service the tool talks to. Tests, benchmarks and the demo start it in-process (TestWorld)
// or as the `pelgrane-world` program. It serves fixture files, records every request exactly as it
// arrived on the wire, adds latency on demand and misbehaves on demand. See tests/world/README.md.
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelgrane::world {

// One request as the server received it. Method, target and header lines come from the raw
// bytes on the wire, so letter case, spelling and order are exactly what the client sent.
struct RecordedRequest {
  std::string method;                                        // as sent, letter case kept ("post" stays "post")
  std::string target;                                        // path and query as sent
  std::string version;                                       // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string body;
  std::string rawHead;  // request line and header lines as received, up to and including the empty line
  bool tls = false;
  std::uint64_t connection = 0;                     // serial number of the TCP connection that carried it (1, 2, ...)
  std::chrono::steady_clock::time_point arrived{};  // when its head had arrived

  // Value of the first header with this name (letter case ignored), "" when absent.
  std::string Header(std::string_view name) const;
  // Number of header lines with this name (letter case ignored).
  int HeaderCount(std::string_view name) const;
};

enum class Misbehaviour {
  None,              // serve normally (also clears a misbehaviour)
  NoAnswer,          // read the request, then hold the connection without a byte until the client closes it
  Trickle,           // send the whole response (status line included) one byte per trickle interval
  TrickleBody,       // send the head at once, then the body one byte per trickle interval
  TruncatedBody,     // Content-Length larger than the body that is sent, then close
  HugeHeaders,       // about 8 KB of header lines, with a Set-Cookie line after them
  RedirectLoop,      // 302 to the very same address, forever
  RedirectWithBody,  // 302 to /_world/redirect-target with an HTML body
  GzipBomb,          // a small gzip file that inflates to kGzipBombInflatedSize zero bytes
  BrokenZip,         // a ZIP local header followed by garbage, no central directory
  Html404,           // status 404 with an HTML page instead of what was asked for
  Html403,           // status 403 with an HTML page: a host refusing this client
  Html429,           // status 429 with an HTML page and Retry-After: 1, every time
  DropWhenReused,    // on a connection that already carried a request: read it, then close without an answer
  HugeBody,          // a 200 answer whose HTML body is kHugeBodySize bytes
  ClimbingZip,       // a well-formed ZIP whose one member is named "../../pelgrane-climbed.txt"
  BadBytes,          // an HTML page holding invalid UTF-8, stray GBK lead bytes and NUL bytes
  BacktrackBait,     // a page of endless opening markers and quotes that never close
};

// Size the gzip bomb inflates to: far beyond any sane cap on a downloaded or inflated answer.
inline constexpr std::size_t kGzipBombInflatedSize = 256u * 1024u * 1024u;
// Size of the body sent by Misbehaviour::HugeBody: past any sane cap on a downloaded answer.
inline constexpr std::size_t kHugeBodySize = 50u * 1024u * 1024u;
// The member name of Misbehaviour::ClimbingZip.
inline constexpr const char* kClimbingMemberName = "../../pelgrane-climbed.txt";
// Minimum size of the header block sent by Misbehaviour::HugeHeaders.
inline constexpr std::size_t kHugeHeadersSize = 8 * 1024;

// How the world turns a client away the way the marketplace does once it distrusts it.
enum class InterstitialKind {
  LoginRedirect,      // 302 to kWorldLoginPath on the world itself, which answers with a login page
  SlideVerification,  // 200 with a slide-verification page carrying kSlideVerificationMarkers
};
struct Interstitial {
  InterstitialKind kind = InterstitialKind::LoginRedirect;
  std::size_t afterRequests = 0;  // requests answered normally first (the login page not counted)
  // A request whose Cookie header carries cookieName=cookieValue is served normally.
  std::string cookieName;
  std::string cookieValue;
};
inline constexpr const char* kWorldLoginPath = "/member/login.jhtml";
// What the slide-verification page holds: the default markers of deployment.ini.
inline constexpr const char* kSlideVerificationMarkers = "_____tmd_____/punish x5secdata";

struct WorldOptions {
  std::string fixturesDir;  // may be empty: no fixtures, every unrouted path answers 404
  int httpPort = 0;         // 0 = ephemeral
  int httpsPort = 0;        // 0 = ephemeral
};

class TestWorld {
 public:
  explicit TestWorld(std::string fixturesDir);  // starts HTTP and HTTPS on 127.0.0.1, ephemeral ports
  explicit TestWorld(const WorldOptions& options);
  ~TestWorld();  // stops and joins everything quickly, also with hung clients
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  std::string HttpHost() const;   // "127.0.0.1:PORT"
  std::string HttpsHost() const;  // "127.0.0.1:PORT"
  int HttpPort() const;
  int HttpsPort() const;
  std::string CaFile() const;  // PEM of the CA that signed this run's server certificate

  void SetLatency(std::chrono::milliseconds latency);           // added before every answer
  void SetTrickleInterval(std::chrono::milliseconds interval);  // default one second
  // An idle kept-alive connection is closed by the world after this long (default 30 s).
  void SetKeepAliveIdle(std::chrono::milliseconds idle);
  // Path without query matches every query; a key with "?" matches that exact target only.
  void Misbehave(const std::string& path, Misbehaviour m);
  // Every path but the login page; replaces an earlier interstitial, StopInterstitial ends it.
  void ServeInterstitial(const Interstitial& interstitial);
  void StopInterstitial();
  // The next `count` requests (any path) are answered 429 Too Many Requests with Retry-After: 1.
  void AnswerTooManyRequests(int count);
  // Requests answered with the interstitial or 429 so far.
  int TurnedAway() const;

  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  // Exact method ("GET", "POST", ...) and path (query ignored); overrides fixtures and built-ins.
  void Route(const std::string& method, const std::string& path, Handler h);

  std::vector<RecordedRequest> Requests() const;
  void ClearRequests();
  // Waits until at least `count` requests have been recorded; false when the timeout passed first.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  // Connections the server saw closed by the client while it was still holding a NoAnswer/Trickle/TrickleBody response.
  int AbandonedConnectionsClosed() const;
  bool WaitForAbandonedConnectionsClosed(int count, std::chrono::milliseconds timeout) const;
  // Kept-alive connections the world closed because they stayed idle for the keep-alive limit.
  int IdleConnectionsClosed() const;
  bool WaitForIdleConnectionsClosed(int count, std::chrono::milliseconds timeout) const;
  // TCP connections accepted since the world started (plain and TLS).
  int ConnectionsAccepted() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelgrane::world
