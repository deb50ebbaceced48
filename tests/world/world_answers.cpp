/*
 * Answers the fixed /_world/ paths and acts out misbehaviours. An ordinary answer fills in the
 * httplib response and leaves sending to httplib. A misbehaviour that needs control of bytes or
 * timing first hijacks the connection and writes on it directly, after which Connection::write
 * drops whatever httplib still sends. The two results differ in meaning: AnswerBuiltIn reports
 * whether it answered, AnswerMisbehaving whether the client left during a hold.
 */
#include "world/world_answers.h"

#include <cstdlib>

#include "world/misbehaviour_bodies.h"

namespace pelgrane::world {
namespace {

// A complete answer written by hand, for misbehaviours that need the bytes under control.
std::string RawAnswer(const std::string& statusLine, const std::string& headerLines, const std::string& body,
                      std::size_t declaredLength) {
  // declaredLength is independent of body.size() so that an answer can promise more than it sends.
  // headerLines must end in CRLF when not empty, because Content-Length is appended straight after
  // it.
  return statusLine + "\r\n" + headerLines + "Content-Length: " + std::to_string(declaredLength) +
         "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

// Paths are compared exactly and without the query. On false the response is untouched, so the
// caller can go on to another source; echo is called for the echo path alone.
bool AnswerBuiltIn(const httplib::Request& req, httplib::Response& res, const std::function<std::string()>& echo) {
  if (req.path == "/_world/echo") {
    res.set_content(echo(), "text/plain");
    return true;
  }
  if (req.path == "/_world/cookies") {
    // Repeated set_header calls add lines instead of replacing, so the client gets three separate
    // Set-Cookie lines. The last one expires in 1970, which tells a client to delete the cookie
    // named gone.
    res.set_header("Set-Cookie",
                   "session=abc123; Path=/; Domain=127.0.0.1; Expires=Fri, 31 Dec 2037 23:59:59 GMT; HttpOnly");
    res.set_header("Set-Cookie", "lang=zh-cn; Path=/");
    res.set_header("Set-Cookie", "gone=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
    res.set_content("<html><body>cookies set</body></html>", "text/html");
    return true;
  }
  if (req.path == "/_world/set-cookie") {
    // One cookie per query parameter: ?a=1&b=2 gives "a=1; Path=/" and "b=2; Path=/". A repeated
    // name gives one line for each value.
    for (const auto& [name, value] : req.params) res.set_header("Set-Cookie", name + "=" + value + "; Path=/");
    res.set_content("<html><body>cookies set</body></html>", "text/html");
    return true;
  }
  if (req.path == "/_world/status") {
    const int status = std::atoi(req.get_param_value("code").c_str());
    // A missing or non-numeric code reaches this as 0 and is answered 400, as is 700; 404 passes
    // through unchanged.
    res.status = status >= 100 && status <= 599 ? status : 400;
    if (req.has_param("location")) res.set_header("Location", req.get_param_value("location"));
    res.set_content("status " + std::to_string(res.status) + "\n", "text/plain");
    return true;
  }
  if (req.path == kRedirectTarget) {
    res.set_content("<html><body>redirect target</body></html>", "text/html");
    return true;
  }
  return false;
}

// False does not mean unanswered: it is returned for None, for completed answers and when the
// world stops during a hold. fixtureBody is used by Trickle, TrickleBody, TruncatedBody and
// HugeHeaders; the other cases ignore it. Hijacking also makes the Connection destructor skip the
// TLS close_notify, so those answers end abruptly.
bool AnswerMisbehaving(Misbehaviour m, const httplib::Request& req, httplib::Response& res, Connection& connection,
                       std::chrono::milliseconds trickleInterval, const std::optional<std::string>& fixtureBody) {
  const std::string scheme = connection.tls() ? "https://" : "http://";
  const std::string host = req.get_header_value("Host");
  // Without a Host header the origin stays empty and the redirects below carry a bare path instead
  // of an absolute address.
  const std::string origin = host.empty() ? std::string() : scheme + host;
  switch (m) {
    case Misbehaviour::None:
    case Misbehaviour::DropWhenReused:  // decided by the world from the connection's history
      return false;
    case Misbehaviour::NoAnswer:
      connection.Hijack();
      // A negative timeout means no deadline, so this blocks until the client closes or the
      // world's stop socket wakes it; the latter gives false.
      return connection.WaitForClientClose(std::chrono::milliseconds(-1)) == Connection::Hold::ClientClosed;
    case Misbehaviour::Trickle:
    case Misbehaviour::TrickleBody: {
      connection.Hijack();
      const std::string body = fixtureBody.value_or("<html><body>trickle</body></html>");
      const std::string answer = RawAnswer("HTTP/1.1 200 OK", "Content-Type: text/html\r\n", body, body.size());
      std::size_t sent = 0;
      if (m == Misbehaviour::TrickleBody) {
        // TrickleBody starts the byte loop behind the head. The default page is 33 bytes, so the
        // head goes out in one write and 33 single-byte writes follow.
        sent = answer.size() - body.size();
        if (!connection.WriteRaw(std::string_view(answer).substr(0, sent))) {
          return true;
        }
      }
      for (; sent < answer.size(); ++sent) {
        // The wait comes before each byte except the very first of the answer, and it serves both
        // as the pace and as the check for a client that has gone. TrickleBody starts above zero,
        // so it also waits between head and body.
        if (sent > 0) {
          switch (connection.WaitForClientClose(trickleInterval)) {
            case Connection::Hold::ClientClosed:
              return true;
            case Connection::Hold::Stopped:
              return false;
            case Connection::Hold::TimedOut:
              // This break leaves only the switch: a timeout is the normal case, and the next byte
              // is sent.
              break;
          }
        }
        if (!connection.WriteRaw(std::string_view(answer).substr(sent, 1))) {
          return true;
        }
      }
      return false;
    }
    case Misbehaviour::TruncatedBody: {
      connection.Hijack();
      const std::string body = fixtureBody.value_or("<html><body>" + std::string(1000, 'x') + "</body></html>");
      // Declares 1024 bytes that never come. The default page is 1026 bytes, so Content-Length
      // says 2050 and the client is still waiting for data when the connection ends.
      connection.WriteRaw(RawAnswer("HTTP/1.1 200 OK", "Content-Type: text/html\r\n", body, body.size() + 1024));
      return false;
    }
    case Misbehaviour::HugeHeaders: {
      connection.Hijack();
      const std::string body = fixtureBody.value_or("<html><body>huge headers</body></html>");
      // The cookie line follows the large block, so only a client that reads through all of it
      // finds the cookie.
      connection.WriteRaw(RawAnswer(
          "HTTP/1.1 200 OK", "Content-Type: text/html\r\n" + HugeHeaderLines() + "Set-Cookie: huge=1; Path=/\r\n", body,
          body.size()));
      return false;
    }
    case Misbehaviour::RedirectLoop:
      res.status = 302;
      // target keeps the query, which path would lose: /item?id=5 must redirect to /item?id=5 for
      // the loop to be exact.
      res.set_header("Location", origin + req.target);
      return false;
    case Misbehaviour::RedirectWithBody:
      res.status = 302;
      res.set_header("Location", origin + kRedirectTarget);
      res.set_content("<html><body>Moved to <a href=\"" + origin + kRedirectTarget + "\">here</a></body></html>",
                      "text/html");
      return false;
    case Misbehaviour::GzipBomb:
      // No Content-Encoding is set: the gzip data is the downloaded file itself, not a transport
      // compression that an HTTP client would undo on its own.
      res.set_content(GzipBombBody(), "application/x-gzip");
      return false;
    case Misbehaviour::BrokenZip:
      res.set_content(BrokenZipBody(), "application/zip");
      return false;
    case Misbehaviour::Html404:
      res.status = 404;
      res.set_content(Html404Body(), "text/html");
      return false;
    case Misbehaviour::Html403:
      res.status = 403;
      res.set_content(RefusalBody(403), "text/html");
      return false;
    case Misbehaviour::Html429:
      res.status = 429;
      res.set_header("Retry-After", "1");
      res.set_content(RefusalBody(429), "text/html");
      return false;
    case Misbehaviour::HugeBody:
      res.set_content(HugeBody(), "text/html");
      return false;
    case Misbehaviour::ClimbingZip:
      res.set_content(ClimbingZipBody(), "application/zip");
      return false;
    case Misbehaviour::BadBytes:
      res.set_content(BadBytesBody(), "text/html");
      return false;
    case Misbehaviour::BacktrackBait:
      res.set_content(BacktrackBaitBody(), "text/html");
      return false;
  }
  // Each enumerator returns inside the switch, so this is reached only by a value outside the
  // enum. Leaving out a default lets compilers warn about a new enumerator without a case.
  return false;
}

}  // namespace pelgrane::world
