/*
 * Runs an HTTP and an HTTPS server on loopback inside the test process. One accept thread per port
 * gives each connection its own worker, which records the raw request and then lets httplib parse
 * it and call Handle. Handle picks the answer in a fixed order: refusal, misbehaviour, test route,
 * built-in answer, fixture, 404. Tests change the configuration and read the records from their
 * own threads, so each group of state has its own mutex, and a condition variable wakes tests
 * waiting for a count. TestWorld itself only forwards to Impl.
 */
#include "world/test_world.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/broken_pipe.h"
#include "world/fixture_store.h"
#include "world/raw_request.h"
#include "world/world_answers.h"
#include "world/world_certificate.h"
#include "world/world_connection.h"
#include "world/world_socket.h"

namespace pelgrane::world {
namespace {

// An idle keep-alive connection is closed after this unless a test sets another limit.
constexpr std::chrono::seconds kDefaultKeepAliveIdle{30};
// Limits how long a client that connects but does not finish its handshake can occupy a worker.
constexpr std::chrono::seconds kHandshakeTimeout{10};

// httplib does the HTTP parsing and answer writing; the world only borrows its request processing.
class RequestProcessor : public httplib::Server {
 public:
  using httplib::Server::process_request;
};

// What the handler needs to know about the connection and record it is running for.
struct ConnectionContext {
  Connection* connection = nullptr;
  std::uint64_t recordSerial = 0;
  // Cleared before each request; still false afterwards when httplib answered without calling
  // Handle.
  bool handlerReached = false;
  int requestsBefore = 0;  // requests this connection carried before the current one
};
// httplib hands a handler only request and response, so Serve leaves the connection's context
// here. This works because process_request calls Handle on the worker's own thread.
thread_local ConnectionContext* tCurrent = nullptr;

// "http://host:port/a?b" → "/a?b": what a client sends to a proxy, served like the origin form.
std::string OriginForm(const std::string& target) {
  const std::size_t scheme = target.find("://");
  if (scheme == std::string::npos || target[0] == '/') return target;
  const std::size_t slash = target.find_first_of("/?", scheme + 3);
  if (slash == std::string::npos) return "/";
  return target[slash] == '/' ? target.substr(slash) : "/" + target.substr(slash);
}

// The raw query without its question mark and without decoding; "" when there is none.
std::string QueryOf(const httplib::Request& req) {
  const std::size_t q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

}  // namespace

// Configuration, records and workers are each guarded by a mutex of their own, and no method takes
// one of these while holding another. Test routes run with none of them held, so a route may
// itself call the world's methods.
class TestWorld::Impl {
 public:
  explicit Impl(const WorldOptions& options) : fixtures_(options.fixturesDir) {
    // A client that vanishes mid-answer must not kill the process through a TLS write.
    platform::IgnoreBrokenPipeSignal();
    // A constructor that throws gets no destructor call, so whatever was already opened has to be
    // released here.
    try {
      stop_ = std::make_unique<WakeUp>();
      certificates_ = CreateRunCertificates();
      tls_ = NewServerContext(certificates_);
      httpFd_ = OpenLoopbackListener(options.httpPort);
      httpsFd_ = OpenLoopbackListener(options.httpsPort);
    } catch (...) {
      ReleaseResources();
      throw;
    }
    // The ports are read back from the sockets because an option of 0 leaves the choice to the
    // system.
    httpPort_ = LocalPortOf(httpFd_);
    httpsPort_ = LocalPortOf(httpsFd_);
    const auto handle = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    // The same catch-all handler serves every method registered here, and httplib sends HEAD
    // through the GET handlers. A method without a registration is answered by httplib itself and
    // does not reach Handle.
    processor_.Get(".*", handle);
    processor_.Post(".*", handle);
    processor_.Put(".*", handle);
    processor_.Patch(".*", handle);
    processor_.Delete(".*", handle);
    processor_.Options(".*", handle);
    // The threads start last, since they use the listeners, the TLS context and the registered
    // handlers at once.
    httpAcceptor_ = std::thread([this] { AcceptLoop(httpFd_, false); });
    httpsAcceptor_ = std::thread([this] { AcceptLoop(httpsFd_, true); });
  }

  ~Impl() {
    // Set before the signal, so that a thread woken by it already sees the flag.
    stopping_ = true;
    stop_->Signal();
    // Acceptors go first: once they are joined, no new worker can appear behind the list taken
    // below.
    httpAcceptor_.join();
    httpsAcceptor_.join();
    std::list<Worker> workers;
    {
      std::lock_guard lock(workersMutex_);
      workers.swap(workers_);
    }
    for (Worker& w : workers) w.thread.join();
    // Comes after the joins, because workers use the TLS context and the stop socket until they
    // end.
    ReleaseResources();
  }

  // Written before the threads start and constant from then on, hence read without a lock.
  int httpPort_ = 0;
  int httpsPort_ = 0;
  RunCertificates certificates_;

  void SetLatency(std::chrono::milliseconds latency) {
    std::lock_guard lock(configMutex_);
    // Handle copies the value for each request, so a request already sleeping keeps the old
    // latency.
    latency_ = latency;
  }
  void SetTrickleInterval(std::chrono::milliseconds interval) {
    std::lock_guard lock(configMutex_);
    trickleInterval_ = interval;
  }
  void SetKeepAliveIdle(std::chrono::milliseconds idle) {
    std::lock_guard lock(configMutex_);
    // Serve reads the limit before each wait, so a connection that is already idle keeps the
    // previous limit until its next request.
    keepAliveIdle_ = idle;
  }
  std::chrono::milliseconds KeepAliveIdle() const {
    std::lock_guard lock(configMutex_);
    return keepAliveIdle_;
  }
  // The path may include a query; Handle tries the full target first and then the path alone. A
  // second call for the same path replaces the first, and None removes it.
  void Misbehave(const std::string& path, Misbehaviour m) {
    std::lock_guard lock(configMutex_);
    if (m == Misbehaviour::None)
      misbehaviours_.erase(path);
    else
      misbehaviours_[path] = m;
  }
  void ServeInterstitial(const Interstitial& interstitial) {
    std::lock_guard lock(configMutex_);
    interstitial_ = interstitial;
    // Restarts the count, so afterRequests is measured from this call; the total of refused
    // requests is kept.
    interstitialSeen_ = 0;
  }
  void StopInterstitial() {
    std::lock_guard lock(configMutex_);
    interstitial_.reset();
  }
  void AnswerTooManyRequests(int count) {
    std::lock_guard lock(configMutex_);
    // Replaces what was left of an earlier count instead of adding to it.
    tooManyLeft_ = count;
  }
  int TurnedAway() const {
    std::lock_guard lock(configMutex_);
    return turnedAway_;
  }

  // Under configMutex_: whether this request meets the interstitial or a 429, counting it.
  enum class Refusal { None, TooMany, Login, Slide };
  // The order matters. The login page is exempt, or a client redirected to it would be refused
  // again, and a 429 is used up before the interstitial counts anything. With afterRequests 2, the
  // first two requests pass with or without the cookie and the third must carry it.
  Refusal RefusalFor(const httplib::Request& req) {
    if (req.path == kWorldLoginPath) return Refusal::None;
    if (tooManyLeft_ > 0) {
      --tooManyLeft_;
      ++turnedAway_;
      return Refusal::TooMany;
    }
    if (!interstitial_) return Refusal::None;
    if (interstitialSeen_ < interstitial_->afterRequests) {
      ++interstitialSeen_;
      return Refusal::None;
    }
    const std::string wanted = interstitial_->cookieName + "=" + interstitial_->cookieValue;
    // Framing both sides makes the search match a whole cookie: wanted "a=1" is found in "b=2;
    // a=1" but not in "xa=1" or "a=12".
    const std::string cookies = "; " + req.get_header_value("Cookie") + ";";
    if (cookies.find("; " + wanted + ";") != std::string::npos) return Refusal::None;
    ++turnedAway_;
    return interstitial_->kind == InterstitialKind::LoginRedirect ? Refusal::Login : Refusal::Slide;
  }

  void Route(const std::string& method, const std::string& path, Handler h) {
    std::lock_guard lock(configMutex_);
    routes_[{method, path}] = std::move(h);
  }

  // Returns copies, so the caller can inspect them while workers keep recording.
  std::vector<RecordedRequest> Requests() const {
    std::lock_guard lock(recordMutex_);
    std::vector<RecordedRequest> out;
    out.reserve(records_.size());
    for (const auto& r : records_) out.push_back(r.request);
    return out;
  }
  void ClearRequests() {
    std::lock_guard lock(recordMutex_);
    // Serial numbers run on, so a request still being handled finds no record afterwards and
    // cannot be mistaken for a later one.
    records_.clear();
  }
  // True at once when enough requests are already recorded, false on timeout. A request counts
  // when it has been read, before its answer is sent.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(recordMutex_);
    return recordChanged_.wait_for(lock, timeout, [&] { return records_.size() >= count; });
  }
  int Abandoned() const {
    std::lock_guard lock(recordMutex_);
    return abandoned_;
  }
  bool WaitForAbandoned(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(recordMutex_);
    return recordChanged_.wait_for(lock, timeout, [&] { return abandoned_ >= count; });
  }
  int IdleClosed() const {
    std::lock_guard lock(recordMutex_);
    return idleClosed_;
  }
  bool WaitForIdleClosed(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(recordMutex_);
    return recordChanged_.wait_for(lock, timeout, [&] { return idleClosed_ >= count; });
  }
  // Connections are numbered from 1 as they are accepted, so the last number is also the total,
  // including connections whose handshake then fails.
  int Accepted() const { return static_cast<int>(connectionSerial_.load()); }

 private:
  struct Worker {
    std::thread thread;
    // Shared with the thread, which sets it as its last act; a worker marked done can be joined
    // with hardly any wait.
    std::shared_ptr<std::atomic<bool>> done;
  };
  struct Record {
    // Identifies the record across ClearRequests and later additions, which an index could not do.
    std::uint64_t serial;
    RecordedRequest request;
  };

  // Also called from a constructor that failed halfway, so it has to cope with sockets and a TLS
  // context that were not created.
  void ReleaseResources() {
    for (Socket* fd : {&httpFd_, &httpsFd_}) {
      if (*fd != kNoSocket) CloseSocket(*fd);
      *fd = kNoSocket;
    }
    stop_.reset();
    if (tls_ != nullptr) SSL_CTX_free(tls_);
    tls_ = nullptr;
    RemoveRunCertificates(certificates_);
  }

  void AcceptLoop(Socket listenFd, bool tls) {
    while (!stopping_) {
      // Watching the stop socket next to the listener lets Signal() end the loop even when no
      // client arrives.
      SocketWait waits[2] = {{listenFd, kReadable}, {stop_->socket(), kReadable}};
      if (WaitForSockets(waits, 2, -1) < 0) continue;
      if (waits[1].ready != 0) break;
      const Socket fd = AcceptConnection(listenFd);
      if (fd == kNoSocket) continue;
      auto done = std::make_shared<std::atomic<bool>>(false);
      const std::uint64_t serial = ++connectionSerial_;
      std::lock_guard lock(workersMutex_);
      // Finished workers are joined on each accept; otherwise the list would grow with every
      // connection until the world is destroyed.
      for (auto it = workers_.begin(); it != workers_.end();) {
        if (*it->done) {
          it->thread.join();
          it = workers_.erase(it);
        } else {
          ++it;
        }
      }
      workers_.push_back({std::thread([this, fd, tls, serial, done] {
                            Serve(fd, tls, serial);
                            *done = true;
                          }),
                          done});
    }
  }

  // Carries one connection from handshake to close, one request at a time. Leaving the loop
  // destroys the Connection, which lives on this stack.
  void Serve(Socket fd, bool tls, std::uint64_t serial) {
    Connection connection(fd, tls ? tls_ : nullptr, stop_->socket(), serial);
    if (!connection.Handshake(kHandshakeTimeout)) return;
    ConnectionContext context{&connection};
    tCurrent = &context;
    while (!stopping_) {
      const std::chrono::milliseconds idle = KeepAliveIdle();
      const auto waitStart = std::chrono::steady_clock::now();
      if (!connection.WaitForRequest(idle)) {
        // The wait can also end early, so only one that lasted the full limit counts as an idle
        // close: with a limit of 30 s, a client leaving after 2 s is not counted.
        if (!stopping_ && std::chrono::steady_clock::now() - waitStart >= idle) CountIdleClosed();
        break;
      }
      RecordedRequest request;
      const Connection::Peek peek = connection.PeekRequest(request);
      request.arrived = std::chrono::steady_clock::now();
      if (peek == Connection::Peek::Closed) break;
      // Stored before httplib runs, so that Handle can find the record to echo it or complete its
      // body.
      context.recordSerial = Store(std::move(request));
      context.handlerReached = false;
      bool closed = false;
      const bool ok = processor_.process_request(connection, false, closed, nullptr);
      // After an answer httplib gave on its own (bad request line, unknown method) the rest of the
      // request may still be unread, so the connection cannot carry another one.
      if (!ok || closed || connection.hijacked() || !context.handlerReached || peek != Connection::Peek::Complete) {
        break;
      }
      // Raised only after a completed exchange that leaves the connection usable: 0 during the
      // first request, 1 during the second.
      ++context.requestsBefore;
    }
    // The context is a local of this function, so the pointer must not outlast it.
    tCurrent = nullptr;
  }

  std::uint64_t Store(RecordedRequest request) {
    std::lock_guard lock(recordMutex_);
    const std::uint64_t serial = ++recordSerial_;
    records_.push_back({serial, std::move(request)});
    // Tests waiting for different counts share one condition variable, so all of them have to
    // check again.
    recordChanged_.notify_all();
    return serial;
  }

  // A body httplib decoded (chunked, or sent after "100 Continue") was not in the peeked bytes.
  void CompleteBody(std::uint64_t serial, const std::string& body) {
    std::lock_guard lock(recordMutex_);
    // Searched from the newest record, since the current request is usually near the end.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
      if (it->serial != serial) continue;
      // A body already taken from the wire is kept as it arrived; the decoded one only fills a
      // gap.
      if (it->request.body.empty()) it->request.body = body;
      return;
    }
  }

  void CountAbandoned() {
    std::lock_guard lock(recordMutex_);
    ++abandoned_;
    recordChanged_.notify_all();
  }

  void CountIdleClosed() {
    std::lock_guard lock(recordMutex_);
    ++idleClosed_;
    recordChanged_.notify_all();
  }

  // Runs on the connection's worker inside process_request. It notes that httplib reached it,
  // takes a snapshot of the configuration and then produces one answer or hijacks the connection.
  void Handle(const httplib::Request& received, httplib::Response& res) {
    httplib::Request originForm;
    const bool absolute = received.target.empty() || received.target[0] != '/';
    // The request is copied only when it has to be rewritten; the usual origin form is used in
    // place.
    if (absolute) {
      originForm = received;
      originForm.target = OriginForm(received.target);
      originForm.path = OriginForm(received.path);
    }
    const httplib::Request& req = absolute ? originForm : received;
    ConnectionContext& context = *tCurrent;
    Connection& connection = *context.connection;
    context.handlerReached = true;
    if (!req.body.empty()) CompleteBody(context.recordSerial, req.body);

    std::chrono::milliseconds latency;
    std::chrono::milliseconds trickleInterval;
    Misbehaviour misbehaviour = Misbehaviour::None;
    Handler route;
    Refusal refusal = Refusal::None;
    {
      // Everything needed is copied under one lock and used after its release. Sleeping or running
      // a route while holding it would block other connections, and a route that changes the
      // configuration would deadlock.
      std::lock_guard lock(configMutex_);
      refusal = RefusalFor(req);
      latency = latency_;
      trickleInterval = trickleInterval_;
      // The exact target outranks the path: with entries for "/a?x=1" and "/a", a request for
      // "/a?x=1" gets the first and "/a?x=2" the second.
      if (auto it = misbehaviours_.find(req.target); it != misbehaviours_.end()) {
        misbehaviour = it->second;
      } else if (auto byPath = misbehaviours_.find(req.path); byPath != misbehaviours_.end()) {
        misbehaviour = byPath->second;
      }
      if (auto it = routes_.find({req.method, req.path}); it != routes_.end()) {
        route = it->second;
      } else if (req.method == "HEAD") {
        // A HEAD request without a route of its own uses the GET route for the same path.
        if (auto get = routes_.find({"GET", req.path}); get != routes_.end()) route = get->second;
      }
    }
    if (!connection.Sleep(latency)) {
      // Hijacking also makes Serve leave its loop, as it does not reuse a hijacked connection.
      connection.Hijack();  // the world is stopping: no answer
      return;
    }
    // The world's own login page answers only where no test gave that path a route of its own.
    if (refusal != Refusal::None || (req.path == kWorldLoginPath && !route)) {
      AnswerRefusal(refusal, req, res);
      return;
    }
    if (misbehaviour == Misbehaviour::DropWhenReused) {
      // A server closing an idle connection just as the client reuses it: no byte comes back.
      if (context.requestsBefore > 0) {
        connection.Hijack();
        return;
      }
      // The first request on a connection is answered normally, which gives the client something
      // to reuse.
      misbehaviour = Misbehaviour::None;
    }
    if (misbehaviour != Misbehaviour::None) {
      // A misbehaviour replaces even a test's own route. The fixture body is empty-handed
      // (nullopt) for paths without a fixture, and a true result adds to the abandoned
      // connections.
      if (AnswerMisbehaving(misbehaviour, req, res, connection, trickleInterval, FixtureBody(req))) CountAbandoned();
    } else if (route) {
      route(req, res);
    } else if (!AnswerBuiltIn(req, res, [&] { return EchoOf(context.recordSerial); }) && !AnswerFixture(req, res)) {
      res.status = 404;
      res.set_content("404 Not Found: " + req.path + "\n", "text/plain");
    }
  }

  static void AnswerRefusal(Refusal refusal, const httplib::Request& req, httplib::Response& res) {
    switch (refusal) {
      case Refusal::TooMany:
        res.status = 429;
        res.set_header("Retry-After", "1");
        res.set_content("Too Many Requests\n", "text/plain");
        return;
      case Refusal::Login:
        res.status = 302;
        // Encoding keeps the target in one parameter: the "&" in "/a?b=1&c=2" becomes "%26"
        // instead of starting another parameter.
        res.set_header("Location", std::string(kWorldLoginPath) +
                                       "?redirectURL=" + httplib::detail::encode_query_param(req.target));
        res.set_content("<html><body>302 Found</body></html>", "text/html");
        return;
      case Refusal::Slide:
        // No status is set here, so this refusal looks like an ordinary page and only its content
        // gives it away.
        res.set_content(std::string("<html><head><title>verify</title></head><body><div id=\"nocaptcha\"></div>"
                                    "<script>var url = '/_____tmd_____/punish?x5secdata=") +
                            "world-secdata" + "';</script></body></html>",
                        "text/html");
        return;
      // Reached for the login page itself, which Handle sends here without a refusal.
      case Refusal::None:
        res.set_content("<html><head><title>login</title></head><body><form id=\"login-form\"></form></body></html>",
                        "text/html");
        return;
    }
  }

  bool AnswerFixture(const httplib::Request& req, httplib::Response& res) const {
    std::optional<FixtureAnswer> answer = fixtures_.Find(req.path, QueryOf(req));
    // Returns before touching res, so that Handle can still write its 404.
    if (!answer) return false;
    res.status = answer->status;
    for (const auto& [name, value] : answer->headers) res.set_header(name, value);
    res.set_content(std::move(answer->body), answer->contentType.c_str());
    return true;
  }

  // The request exactly as received: head and body.
  std::string EchoOf(std::uint64_t serial) const {
    std::lock_guard lock(recordMutex_);
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
      // The body is present even for a chunked request, because Handle calls CompleteBody before
      // it answers.
      if (it->serial == serial) return it->request.rawHead + it->request.body;
    }
    return {};
  }

  // The fixture's body when there is one, so a misbehaving answer still carries the page.
  std::optional<std::string> FixtureBody(const httplib::Request& req) const {
    std::optional<FixtureAnswer> answer = fixtures_.Find(req.path, QueryOf(req));
    if (!answer) return std::nullopt;
    return std::move(answer->body);
  }

  // Set up before the threads start and only read afterwards, so workers use it without a lock.
  FixtureStore fixtures_;
  SSL_CTX* tls_ = nullptr;
  std::unique_ptr<WakeUp> stop_;
  Socket httpFd_ = kNoSocket;
  Socket httpsFd_ = kNoSocket;
  std::atomic<bool> stopping_{false};
  // Both accept threads increment it, hence atomic.
  std::atomic<std::uint64_t> connectionSerial_{0};
  // One instance serves all workers; its handlers are registered before the first connection is
  // accepted.
  RequestProcessor processor_;
  std::thread httpAcceptor_;
  std::thread httpsAcceptor_;
  std::mutex workersMutex_;
  std::list<Worker> workers_;

  // Guards the members from latency_ to turnedAway_; mutable so that const getters can lock it.
  mutable std::mutex configMutex_;
  std::chrono::milliseconds latency_{0};
  std::chrono::milliseconds trickleInterval_{1000};
  std::chrono::milliseconds keepAliveIdle_{kDefaultKeepAliveIdle};
  std::map<std::string, Misbehaviour> misbehaviours_;
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  std::optional<Interstitial> interstitial_;
  std::size_t interstitialSeen_ = 0;
  int tooManyLeft_ = 0;
  int turnedAway_ = 0;

  // Guards the records and the counters below, which are changed before recordChanged_ is
  // notified.
  mutable std::mutex recordMutex_;
  mutable std::condition_variable recordChanged_;
  std::vector<Record> records_;
  std::uint64_t recordSerial_ = 0;
  int abandoned_ = 0;
  int idleClosed_ = 0;
};

// Port 0 for both lets several worlds run side by side without agreeing on ports.
TestWorld::TestWorld(std::string fixturesDir) : TestWorld(WorldOptions{std::move(fixturesDir), 0, 0}) {}
TestWorld::TestWorld(const WorldOptions& options) : impl_(std::make_unique<Impl>(options)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
TestWorld::~TestWorld() = default;

std::string TestWorld::HttpHost() const { return "127.0.0.1:" + std::to_string(impl_->httpPort_); }
std::string TestWorld::HttpsHost() const { return "127.0.0.1:" + std::to_string(impl_->httpsPort_); }
int TestWorld::HttpPort() const { return impl_->httpPort_; }
int TestWorld::HttpsPort() const { return impl_->httpsPort_; }
std::string TestWorld::CaFile() const { return impl_->certificates_.caFile; }
// The setters lock inside Impl, so a test may call them while requests are being served.
void TestWorld::SetLatency(std::chrono::milliseconds latency) { impl_->SetLatency(latency); }
void TestWorld::SetTrickleInterval(std::chrono::milliseconds interval) { impl_->SetTrickleInterval(interval); }
void TestWorld::Misbehave(const std::string& path, Misbehaviour m) { impl_->Misbehave(path, m); }
void TestWorld::ServeInterstitial(const Interstitial& interstitial) { impl_->ServeInterstitial(interstitial); }
void TestWorld::StopInterstitial() { impl_->StopInterstitial(); }
void TestWorld::AnswerTooManyRequests(int count) { impl_->AnswerTooManyRequests(count); }
int TestWorld::TurnedAway() const { return impl_->TurnedAway(); }
void TestWorld::Route(const std::string& method, const std::string& path, Handler h) {
  impl_->Route(method, path, std::move(h));
}
std::vector<RecordedRequest> TestWorld::Requests() const { return impl_->Requests(); }
void TestWorld::ClearRequests() { impl_->ClearRequests(); }
bool TestWorld::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  return impl_->WaitForRequests(count, timeout);
}
void TestWorld::SetKeepAliveIdle(std::chrono::milliseconds idle) { impl_->SetKeepAliveIdle(idle); }
int TestWorld::IdleConnectionsClosed() const { return impl_->IdleClosed(); }
bool TestWorld::WaitForIdleConnectionsClosed(int count, std::chrono::milliseconds timeout) const {
  return impl_->WaitForIdleClosed(count, timeout);
}
// Counts connections, not requests, so a test can tell whether a client reused one.
int TestWorld::ConnectionsAccepted() const { return impl_->Accepted(); }
int TestWorld::AbandonedConnectionsClosed() const { return impl_->Abandoned(); }
bool TestWorld::WaitForAbandonedConnectionsClosed(int count, std::chrono::milliseconds timeout) const {
  return impl_->WaitForAbandoned(count, timeout);
}

}  // namespace pelgrane::world
