#include "net/network_thread.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "net/response_cookies.h"
#include "net/set_cookie_line.h"
#include "net/trust_store.h"
#include "platform/broken_pipe.h"

namespace pelgrane::net {
namespace {

// While a transfer with a cancel flag or an idle limit runs, the thread looks at the flags and
// the idle gaps at least this often.
constexpr long kCancelCheckMs = 200;
// With nothing to do the thread still wakes now and then; a wakeup ends the wait earlier.
constexpr long kQuietPollMs = 5000;
// Kept-alive connections: five workers and the window thread each need one per host at a time;
// a few more let a host's pool survive an abandoned transfer. Beyond the total, the oldest
// idle connection is closed. TLS sessions are not shared: with connections kept, a run makes
// only a handful of handshakes.
constexpr long kMaxConnectionsPerHost = 8;
constexpr long kMaxPooledConnections = 32;

// Everything of one running transfer; owned by the network thread alone.
struct Active {
  CURL* easy = nullptr;
  TransferSpec transfer;
  std::shared_ptr<TransferState> state;
  curl_slist* headers = nullptr;
  std::string body;
  std::string rawHeaders;
  bool tooLarge = false;
  bool cancelled = false;
  bool idleExpired = false;
  // The idle limit is a gap: the clock starts once the request is ready to go out and is
  // reset by every byte sent or received.
  std::chrono::steady_clock::time_point lastByte{};
  curl_off_t bytesSent = 0;
  char error[CURL_ERROR_SIZE] = {};
};

void NoteByte(Active& a) { a.lastByte = std::chrono::steady_clock::now(); }

bool CancelRequested(const Active& a) {
  return a.transfer.cancel != nullptr && a.transfer.cancel->load(std::memory_order_acquire);
}

// Keeps the status line and header lines of the latest response only: each new status line
// (a redirect hop, an interim 1xx answer) starts the text afresh.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Active*>(user);
  const size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  NoteByte(*a);
  if (line.substr(0, 5) == "HTTP/") a->rawHeaders.clear();
  if (line.empty()) return length;
  if (a->rawHeaders.size() + line.size() + 2 > kMaxResponseHeaderBytes) {
    a->tooLarge = true;
    return 0;
  }
  a->rawHeaders.append(line).append("\r\n");
  return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Active*>(user);
  const size_t length = size * count;
  NoteByte(*a);
  if (a->body.size() + length > kMaxResponseBodyBytes) {
    a->tooLarge = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  a->body.append(data, length);
  return length;
}

// Every TLS connection verifies against the one shared store instead of a bundle parsed anew.
CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
  const auto* trust = static_cast<const TrustStore*>(user);
  return trust->InstallInto(sslContext) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto* a = static_cast<Active*>(user);
  if (uploaded != a->bytesSent) {
    a->bytesSent = uploaded;
    NoteByte(*a);
  }
  if (CancelRequested(*a)) {
    a->cancelled = true;
    return 1;
  }
  return 0;
}

void InitializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Writes to a connection the peer has closed must not kill the process; CURLOPT_NOSIGNAL
    // leaves that to us.
    platform::IgnoreBrokenPipeSignal();
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

}  // namespace

class NetworkThread::Impl {
 public:
  Impl() {
    InitializeCurlOnce();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kMaxPooledConnections);
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    // The store is reached through this handle; it never transfers anything.
    jar_ = curl_easy_init();
    curl_easy_setopt(jar_, CURLOPT_SHARE, share_);
    curl_easy_setopt(jar_, CURLOPT_COOKIEFILE, "");
    thread_ = std::thread([this] { Run(); });
  }

  ~Impl() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_easy_cleanup(jar_);
    curl_share_cleanup(share_);
    curl_multi_cleanup(multi_);
  }

  // Queues work for the network thread; false once the thread is shutting down.
  bool Post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      tasks_.push_back(std::move(task));
    }
    curl_multi_wakeup(multi_);
    return true;
  }

  // Runs `task` on the network thread and waits for it.
  template <typename F>
  auto Call(F task) -> decltype(task()) {
    using R = decltype(task());
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    const bool posted = Post([promise, task = std::move(task)]() mutable {
      if constexpr (std::is_void_v<R>) {
        task();
        promise->set_value();
      } else {
        promise->set_value(task());
      }
    });
    if (!posted) return R();
    return future.get();
  }

  void Start(const std::shared_ptr<TransferSpec>& transfer, const std::shared_ptr<TransferState>& state) {
    if (state->Abandoned()) return;
    auto a = std::make_unique<Active>();
    a->transfer = std::move(*transfer);
    a->state = state;
    a->easy = curl_easy_init();
    if (a->easy == nullptr || !Configure(*a) || curl_multi_add_handle(multi_, a->easy) != CURLM_OK) {
      TransferResult failed;
      failed.error = a->error[0] != '\0' ? a->error : "transfer could not be set up";
      state->Finish(std::move(failed));
      if (a->easy != nullptr) curl_easy_cleanup(a->easy);
      curl_slist_free_all(a->headers);
      return;
    }
    CURL* easy = a->easy;
    active_.emplace(easy, std::move(a));
  }

  void Drop(const TransferState* state) {
    const auto it = std::find_if(active_.begin(), active_.end(),
                                 [state](const auto& entry) { return entry.second->state.get() == state; });
    if (it != active_.end()) Release(it->first);
  }

  void ImportLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) curl_easy_setopt(jar_, CURLOPT_COOKIELIST, line.c_str());
  }

  std::vector<std::string> ExportLines() {
    std::vector<std::string> lines;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(jar_, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
      for (curl_slist* item = list; item != nullptr; item = item->next) lines.emplace_back(item->data);
      curl_slist_free_all(list);
    }
    return lines;
  }

  void Clear() { curl_easy_setopt(jar_, CURLOPT_COOKIELIST, "ALL"); }

  int Count() const { return static_cast<int>(active_.size()); }

 private:
  bool Configure(Active& a) {
    CURL* e = a.easy;
    const TransferSpec& s = a.transfer;
    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
      if (rc == CURLE_OK) rc = curl_easy_setopt(e, option, value);
    };
    set(CURLOPT_ERRORBUFFER, a.error);
    set(CURLOPT_PRIVATE, static_cast<void*>(&a));
    set(CURLOPT_URL, s.url.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, s.followRedirects ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    // Connections are kept alive and reused from the multi handle's pool; libcurl matches them on
    // host, port, scheme, proxy and TLS settings, and closes one whose transfer ended abnormally.
    // A transfer that carries credentials (server or proxy) uses a connection of its own, so
    // a connection the server authenticated never carries anybody else's request.
    if (!s.userName.empty() || !s.proxyUser.empty()) {
      set(CURLOPT_FRESH_CONNECT, 1L);
      set(CURLOPT_FORBID_REUSE, 1L);
    }
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (s.caBundle) {
      // libcurl loads nothing itself; the shared store is installed into each new TLS context.
      set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
      set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
      set(CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
      set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(const_cast<TrustStore*>(s.caBundle.get())));
      // Pooled connections are matched on the CA settings: the extra certificates as a blob keep
      // a connection verified under one trust from serving a transfer under another. (libcurl
      // also loads them into the context it then hands over: a cheap parse of a few.)
      if (!s.caBundle->extraPem().empty()) {
        curl_blob blob{const_cast<char*>(s.caBundle->extraPem().data()), s.caBundle->extraPem().size(), CURL_BLOB_COPY};
        set(CURLOPT_CAINFO_BLOB, &blob);
      }
    }
    // An empty proxy also keeps libcurl from taking one from the environment.
    set(CURLOPT_PROXY, s.proxy.c_str());
    if (!s.proxy.empty()) {
      set(CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
      set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
      if (!s.proxyUser.empty()) {
        set(CURLOPT_PROXYUSERNAME, s.proxyUser.c_str());
        set(CURLOPT_PROXYPASSWORD, s.proxyPassword.c_str());
      }
    }
    if (!s.userName.empty()) {
      set(CURLOPT_USERNAME, s.userName.c_str());
      set(CURLOPT_PASSWORD, s.password.c_str());
      set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    for (const std::string& line : s.headerLines) {
      curl_slist* grown = curl_slist_append(a.headers, line.c_str());
      if (grown == nullptr) return false;
      a.headers = grown;
    }
    set(CURLOPT_HTTPHEADER, a.headers);
    if (!s.userAgent.empty()) set(CURLOPT_USERAGENT, s.userAgent.c_str());

    if (s.method == "GET" && !s.sendBody) {
      set(CURLOPT_HTTPGET, 1L);
    } else if (s.method == "HEAD" && !s.sendBody) {
      set(CURLOPT_NOBODY, 1L);
    } else {
      if (s.sendBody) {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
        set(CURLOPT_POSTFIELDS, s.body.data());
      }
      if (s.method != "POST" || !s.sendBody) set(CURLOPT_CUSTOMREQUEST, s.method.c_str());
    }

    if (s.useCookieStore) {
      set(CURLOPT_SHARE, share_);
      set(CURLOPT_COOKIEFILE, "");
      if (!s.storeCookie.empty()) set(CURLOPT_COOKIE, s.storeCookie.c_str());
    }
    if (s.connectLimit.count() > 0) set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectLimit.count()));
    set(CURLOPT_HEADERFUNCTION, OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&a));
    set(CURLOPT_WRITEFUNCTION, OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&a));
    set(CURLOPT_XFERINFOFUNCTION, OnProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&a));
    set(CURLOPT_NOPROGRESS, 0L);
    return rc == CURLE_OK;
  }

  void Complete(CURL* easy, CURLcode code) {
    const auto it = active_.find(easy);
    if (it == active_.end()) return;
    Active& a = *it->second;
    TransferResult result;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    char* finalUrl = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl != nullptr) {
      result.finalUrl = finalUrl;
    }
    if (a.tooLarge) {
      result.outcome = TransferOutcome::TooLarge;
    } else if (code == CURLE_OK) {
      result.outcome = TransferOutcome::Completed;
    } else if (a.cancelled) {
      result.outcome = TransferOutcome::Cancelled;
    } else if (code == CURLE_OPERATION_TIMEDOUT || a.idleExpired) {
      result.outcome = TransferOutcome::IdleTimeout;
    } else {
      result.outcome = TransferOutcome::Failed;
    }
    if (code != CURLE_OK) result.error = a.error[0] != '\0' ? a.error : curl_easy_strerror(code);
    if (!a.transfer.storeResponseCookiesForHost.empty() && result.outcome != TransferOutcome::Cancelled) {
      for (const std::string& value : SetCookieValues(a.rawHeaders)) {
        const std::string line = NetscapeLineFromSetCookie(a.transfer.storeResponseCookiesForHost, value);
        if (!line.empty()) curl_easy_setopt(jar_, CURLOPT_COOKIELIST, line.c_str());
      }
    }
    result.body = std::move(a.body);
    result.rawHeaders = std::move(a.rawHeaders);
    a.state->Finish(std::move(result));
    Release(easy);
  }

  // Removing an unfinished transfer from the multi handle closes its connection.
  void Release(CURL* easy) {
    const auto it = active_.find(easy);
    if (it == active_.end()) return;
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(it->second->headers);
    active_.erase(it);
  }

  void CompleteCancelled() {
    std::vector<CURL*> cancelled;
    for (const auto& [easy, a] : active_) {
      if (CancelRequested(*a)) {
        a->cancelled = true;
        cancelled.push_back(easy);
      }
    }
    for (CURL* easy : cancelled) Complete(easy, CURLE_ABORTED_BY_CALLBACK);
  }

  // Ends the transfers that went without a byte for their idle limit. Before the request is
  // ready to go out (name resolution, connection, TLS) the connection limit applies instead.
  void CompleteIdle() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<CURL*> expired;
    for (const auto& [easy, a] : active_) {
      if (a->transfer.idleLimit.count() <= 0) continue;
      if (a->lastByte == std::chrono::steady_clock::time_point{}) {
        curl_off_t ready = 0;
        if (curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &ready) == CURLE_OK && ready > 0) NoteByte(*a);
        continue;
      }
      if (now - a->lastByte >= a->transfer.idleLimit) {
        a->idleExpired = true;
        expired.push_back(easy);
      }
    }
    for (CURL* easy : expired) Complete(easy, CURLE_OPERATION_TIMEDOUT);
  }

  long PollTimeout() {
    long timeout = -1;
    curl_multi_timeout(multi_, &timeout);
    const bool cancellable = std::any_of(active_.begin(), active_.end(), [](const auto& entry) {
      return entry.second->transfer.cancel != nullptr || entry.second->transfer.idleLimit.count() > 0;
    });
    const long cap = cancellable ? kCancelCheckMs : kQuietPollMs;
    return (timeout < 0 || timeout > cap) ? cap : timeout;
  }

  void Run() {
    for (;;) {
      std::deque<std::function<void()>> tasks;
      bool stop = false;
      {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        stop = stopping_;
      }
      for (auto& task : tasks) task();
      if (stop) break;

      int running = 0;
      curl_multi_perform(multi_, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        Complete(easy, code);
      }
      CompleteCancelled();
      CompleteIdle();
      curl_multi_poll(multi_, nullptr, 0, static_cast<int>(PollTimeout()), nullptr);
    }
    // Shutting down: whoever still waits learns at once that its transfer failed.
    std::vector<CURL*> remaining;
    for (const auto& entry : active_) remaining.push_back(entry.first);
    for (CURL* easy : remaining) Complete(easy, CURLE_ABORTED_BY_CALLBACK);
  }

  CURLM* multi_ = nullptr;
  CURLSH* share_ = nullptr;
  CURL* jar_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::unordered_map<CURL*, std::unique_ptr<Active>> active_;  // network thread only
  std::thread thread_;
};

NetworkThread& NetworkThread::Instance() {
  static NetworkThread instance;
  return instance;
}

NetworkThread::NetworkThread() : impl_(std::make_unique<Impl>()) {}
NetworkThread::~NetworkThread() = default;

std::shared_ptr<TransferState> NetworkThread::Submit(TransferSpec transfer) {
  auto state = std::make_shared<TransferState>();
  auto shared = std::make_shared<TransferSpec>(std::move(transfer));
  Impl* impl = impl_.get();
  if (!impl->Post([impl, shared, state] { impl->Start(shared, state); })) {
    TransferResult failed;
    failed.error = "network thread stopped";
    state->Finish(std::move(failed));
  }
  return state;
}

void NetworkThread::Abandon(const std::shared_ptr<TransferState>& state) {
  state->Abandon();
  Impl* impl = impl_.get();
  impl->Post([impl, state] { impl->Drop(state.get()); });
}

void NetworkThread::ImportCookieLines(std::vector<std::string> lines) {
  Impl* impl = impl_.get();
  impl->Call([impl, lines = std::move(lines)] { impl->ImportLines(lines); });
}

std::vector<std::string> NetworkThread::ExportCookieLines() {
  Impl* impl = impl_.get();
  return impl->Call([impl] { return impl->ExportLines(); });
}

void NetworkThread::ClearCookies() {
  Impl* impl = impl_.get();
  impl->Call([impl] { impl->Clear(); });
}

int NetworkThread::ActiveTransfers() {
  Impl* impl = impl_.get();
  return impl->Call([impl] { return impl->Count(); });
}

}  // namespace pelgrane::net
