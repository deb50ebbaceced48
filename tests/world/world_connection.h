#pragma once
// One accepted client connection, plain or TLS, as an httplib::Stream. The world owns the accept
// path so it can keep the raw request bytes, stop every blocked wait at once (stop descriptor), and
// take the socket over for misbehaviours that no well-behaved server library would produce.
#include <openssl/ssl.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "world/test_world.h"
#include "world/world_socket.h"

namespace pelgrane::world {

class Connection final : public httplib::Stream {
 public:
  // Takes ownership of the non-blocking socket `fd`. `tls` is null for plain HTTP. `stop` becomes
  // readable when the world stops; every wait ends then.
  Connection(Socket fd, SSL_CTX* tls, Socket stop, std::uint64_t serial);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Handshake(std::chrono::milliseconds timeout);  // TLS server handshake; true at once for plain
  bool tls() const { return ssl_ != nullptr; }
  std::uint64_t serial() const { return serial_; }

  // httplib::Stream
  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

  // Forgets the bytes httplib has consumed, then waits up to `idle` for the next request to begin.
  bool WaitForRequest(std::chrono::milliseconds idle);

  enum class Peek { Complete, Oversized, Closed };
  // Reads the next request's head (and its Content-Length body, unless the client waits for
  // "100 Continue") into the buffer without consuming it, and describes it in `out`.
  Peek PeekRequest(RecordedRequest& out);

  // Misbehaviours write their own bytes; after Hijack() everything httplib writes is dropped and
  // the connection is closed once the current request is over.
  void Hijack() { hijacked_ = true; }
  bool hijacked() const { return hijacked_; }
  bool WriteRaw(std::string_view bytes);

  enum class Hold { ClientClosed, Stopped, TimedOut };
  // Waits without answering until the client closes, the world stops or `timeout` passes
  // (negative: no timeout). Anything the client sends meanwhile is discarded.
  Hold WaitForClientClose(std::chrono::milliseconds timeout);
  // Sleeps `duration` unless the world stops first (then false).
  bool Sleep(std::chrono::milliseconds duration) const;

 private:
  enum class Ready { Ok, Stopped, TimedOut, Error };
  Ready WaitFor(short events, std::chrono::steady_clock::time_point deadline) const;
  // Appends whatever arrives next to the buffer; false at end of stream, error, stop or deadline.
  bool Fill(std::chrono::steady_clock::time_point deadline);
  bool Send(const char* data, std::size_t size);

  Socket fd_;
  SSL* ssl_ = nullptr;
  Socket stopFd_;
  std::uint64_t serial_;
  std::string in_;
  std::size_t pos_ = 0;  // bytes of in_ already consumed by httplib
  bool hijacked_ = false;
};

}  // namespace pelgrane::world
