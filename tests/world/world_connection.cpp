#include "world/world_connection.h"

#include <openssl/err.h>

#include <algorithm>

#include "world/raw_request.h"

namespace pelgrane::world {
namespace {

using Clock = std::chrono::steady_clock;

// A client that stalls in the middle of a request or a read of the answer is given up after this.
constexpr std::chrono::seconds kIoTimeout{30};
// Request bodies beyond this are left for httplib to read; the record then holds what it decoded.
constexpr long long kMaxPeekedBody = 64LL * 1024 * 1024;

int MillisecondsUntil(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return -1;
  // Rounded up: poll() must not wake before the deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

Clock::time_point DeadlineAfter(std::chrono::milliseconds timeout) {
  return timeout.count() < 0 ? Clock::time_point::max() : Clock::now() + timeout;
}

}  // namespace

Connection::Connection(Socket fd, SSL_CTX* tls, Socket stop, std::uint64_t serial)
    : fd_(fd), stopFd_(stop), serial_(serial) {
  if (tls != nullptr) {
    ssl_ = SSL_new(tls);
    // OpenSSL takes a socket as int on every system; Windows socket values fit.
    if (ssl_ != nullptr) SSL_set_fd(ssl_, static_cast<int>(fd_));
  }
}

Connection::~Connection() {
  if (ssl_ != nullptr) {
    // A clean close_notify only when the answer was complete; a misbehaviour ends abruptly.
    if (!hijacked_) SSL_shutdown(ssl_);
    SSL_free(ssl_);
  }
  ShutdownSending(fd_);
  CloseSocket(fd_);
}

Connection::Ready Connection::WaitFor(short events, Clock::time_point deadline) const {
  for (;;) {
    SocketWait waits[2] = {{fd_, events}, {stopFd_, kReadable}};
    const int n = WaitForSockets(waits, 2, MillisecondsUntil(deadline));
    if (n < 0) {
      if (LastSocketError() == SocketError::Interrupted) continue;
      return Ready::Error;
    }
    if (waits[1].ready != 0) return Ready::Stopped;
    if (n == 0) return Ready::TimedOut;
    // A hang-up or error is reported as ready so the following call sees the end of the stream.
    return Ready::Ok;
  }
}

bool Connection::Handshake(std::chrono::milliseconds timeout) {
  if (ssl_ == nullptr) return true;
  const auto deadline = DeadlineAfter(timeout);
  for (;;) {
    ERR_clear_error();
    const int rc = SSL_accept(ssl_);
    if (rc == 1) return true;
    const int err = SSL_get_error(ssl_, rc);
    short events = 0;
    if (err == SSL_ERROR_WANT_READ)
      events = kReadable;
    else if (err == SSL_ERROR_WANT_WRITE)
      events = kWritable;
    else
      return false;
    if (WaitFor(events, deadline) != Ready::Ok) return false;
  }
}

bool Connection::Fill(Clock::time_point deadline) {
  char buf[16 * 1024];
  for (;;) {
    short events = kReadable;
    if (ssl_ != nullptr) {
      ERR_clear_error();
      const int n = SSL_read(ssl_, buf, sizeof buf);
      if (n > 0) {
        in_.append(buf, static_cast<std::size_t>(n));
        return true;
      }
      const int err = SSL_get_error(ssl_, n);
      if (err == SSL_ERROR_WANT_WRITE)
        events = kWritable;
      else if (err != SSL_ERROR_WANT_READ)
        return false;
    } else {
      const long n = ReceiveSome(fd_, buf, sizeof buf);
      if (n > 0) {
        in_.append(buf, static_cast<std::size_t>(n));
        return true;
      }
      if (n == 0) return false;
      const SocketError error = LastSocketError();
      if (error == SocketError::Interrupted) continue;
      if (error != SocketError::WouldBlock) return false;
    }
    if (WaitFor(events, deadline) != Ready::Ok) return false;
  }
}

bool Connection::Send(const char* data, std::size_t size) {
  // The client is given up when it takes nothing for kIoTimeout, not when a large answer takes
  // longer than that as a whole (a slow reader under Wine).
  auto deadline = Clock::now() + kIoTimeout;
  while (size > 0) {
    short events = kWritable;
    if (ssl_ != nullptr) {
      ERR_clear_error();
      const int n = SSL_write(ssl_, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
      if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
        deadline = Clock::now() + kIoTimeout;
        continue;
      }
      const int err = SSL_get_error(ssl_, n);
      if (err == SSL_ERROR_WANT_READ)
        events = kReadable;
      else if (err != SSL_ERROR_WANT_WRITE)
        return false;
    } else {
      const long n = SendSome(fd_, data, size);
      if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
        deadline = Clock::now() + kIoTimeout;
        continue;
      }
      if (n < 0 && LastSocketError() == SocketError::Interrupted) continue;
      if (n < 0 && LastSocketError() != SocketError::WouldBlock) return false;
    }
    if (WaitFor(events, deadline) != Ready::Ok) return false;
  }
  return true;
}

bool Connection::is_readable() const {
  if (pos_ < in_.size()) return true;
  if (ssl_ != nullptr && SSL_pending(ssl_) > 0) return true;
  return WaitFor(kReadable, Clock::now() + kIoTimeout) == Ready::Ok;
}

bool Connection::is_writable() const {
  return !hijacked_ && WaitFor(kWritable, Clock::now() + kIoTimeout) == Ready::Ok;
}

ssize_t Connection::read(char* ptr, size_t size) {
  if (pos_ >= in_.size() && !Fill(Clock::now() + kIoTimeout)) return -1;
  const std::size_t n = std::min(size, in_.size() - pos_);
  std::copy_n(in_.data() + pos_, n, ptr);
  pos_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t Connection::write(const char* ptr, size_t size) {
  if (hijacked_) return static_cast<ssize_t>(size);  // the misbehaviour already answered
  return Send(ptr, size) ? static_cast<ssize_t>(size) : -1;
}

bool Connection::WriteRaw(std::string_view bytes) { return Send(bytes.data(), bytes.size()); }

void Connection::get_remote_ip_and_port(std::string& ip, int& port) const { PeerAddressOf(fd_, ip, port); }

void Connection::get_local_ip_and_port(std::string& ip, int& port) const { LocalAddressOf(fd_, ip, port); }

bool Connection::WaitForRequest(std::chrono::milliseconds idle) {
  in_.erase(0, pos_);
  pos_ = 0;
  if (!in_.empty()) return true;
  return Fill(DeadlineAfter(idle));
}

Connection::Peek Connection::PeekRequest(RecordedRequest& out) {
  const auto deadline = Clock::now() + kIoTimeout;
  std::size_t headEnd = std::string_view::npos;
  for (;;) {
    const std::string_view pending = std::string_view(in_).substr(pos_);
    headEnd = FindHeadEnd(pending);
    if (headEnd != std::string_view::npos) break;
    if (pending.size() > kMaxRequestHead) {
      ParseRequestHead(pending, out);
      return Peek::Oversized;
    }
    if (!Fill(deadline)) return Peek::Closed;
  }
  ParseRequestHead(std::string_view(in_).substr(pos_, headEnd), out);
  out.tls = tls();
  out.connection = serial_;
  const long long length = DeclaredContentLength(out);
  const bool waitsForContinue = EqualsIgnoreCase(out.Header("Expect"), "100-continue");
  if (length > 0 && length <= kMaxPeekedBody && !waitsForContinue) {
    const std::size_t need = pos_ + headEnd + static_cast<std::size_t>(length);
    while (in_.size() < need) {
      if (!Fill(deadline)) break;  // a short body: record what came, httplib decides the rest
    }
    out.body = in_.substr(pos_ + headEnd, static_cast<std::size_t>(length));
  }
  return Peek::Complete;
}

Connection::Hold Connection::WaitForClientClose(std::chrono::milliseconds timeout) {
  const auto deadline = DeadlineAfter(timeout);
  for (;;) {
    SocketWait waits[2] = {{fd_, static_cast<short>(kReadable | kHungUp)}, {stopFd_, kReadable}};
    const int n = WaitForSockets(waits, 2, MillisecondsUntil(deadline));
    if (n < 0) {
      if (LastSocketError() == SocketError::Interrupted) continue;
      return Hold::ClientClosed;
    }
    if (waits[1].ready != 0) return Hold::Stopped;
    if (n == 0) return Hold::TimedOut;
    if ((waits[0].ready & kHungUp) != 0) return Hold::ClientClosed;
    // Bytes from a client we are ignoring (a TLS alert, a pipelined request): drop them raw,
    // the connection is never answered properly anyway.
    char buf[4096];
    const long got = ReceiveSome(fd_, buf, sizeof buf);  // the socket is non-blocking
    if (got == 0) return Hold::ClientClosed;
    if (got < 0 && LastSocketError() == SocketError::Other) return Hold::ClientClosed;
  }
}

bool Connection::Sleep(std::chrono::milliseconds duration) const {
  if (duration.count() <= 0) return true;
  const auto deadline = Clock::now() + duration;
  for (;;) {
    SocketWait stop{stopFd_, kReadable};
    const int n = WaitForSockets(&stop, 1, MillisecondsUntil(deadline));
    if (n > 0) return false;
    if (Clock::now() >= deadline) return true;
    if (n < 0 && LastSocketError() != SocketError::Interrupted) return true;
  }
}

}  // namespace pelgrane::world
