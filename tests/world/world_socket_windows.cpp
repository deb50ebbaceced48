/*
 * Implements the world's socket calls with Winsock. Each path that makes a new socket goes through
 * NewTcpSocket, which starts the library once per process; the other calls take a socket that
 * already exists and so rely on that start. Listeners and accepted connections are non-blocking
 * and are waited for in WaitForSockets, while ConnectLoopback gives blocking ones. WakeUp is built
 * from these same functions: a listener, a connection to it and the accepted end.
 */
#include "world/world_socket.h"

#include <winsock2.h>

#include <windows.h>
#include <ws2tcpip.h>

#include <mutex>
#include <stdexcept>
#include <system_error>

#include "world/world_socket_address.h"

namespace pelgrane::world {
namespace {

// A throw inside call_once leaves the flag unset, so after a failed start the next call tries
// again.
void StartSockets() {
  static std::once_flag started;
  std::call_once(started, [] {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("test world: WSAStartup failed");
  });
}

// Sockets are inheritable by default on Windows; a child process started by a test must not
// keep the world's connections open.
Socket NewTcpSocket() {
  StartSockets();
  return ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

// FIONBIO with a non-zero value turns non-blocking mode on; the result is not checked.
void SetNonBlocking(Socket socket) {
  u_long yes = 1;
  ::ioctlsocket(socket, FIONBIO, &yes);
}

}  // namespace

Socket OpenLoopbackListener(int port) {
  const Socket s = NewTcpSocket();
  if (s == kNoSocket) throw std::runtime_error("test world: socket() failed: " + LastSocketErrorText());
  // No SO_REUSEADDR: on Windows it would let another program take over a port in use.
  const sockaddr_in addr = LoopbackAddress(port);
  // The message text for the listener is built from the port, not from the Winsock error, so
  // closesocket() may come first here.
  if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 256) != 0) {
    ::closesocket(s);
    throw std::runtime_error("test world: cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  SetNonBlocking(s);
  return s;
}

int LocalPortOf(Socket socket) {
  sockaddr_in addr{};
  int len = sizeof addr;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

Socket AcceptConnection(Socket listener) {
  // The accepted socket does not come from NewTcpSocket, so its handle is made non-inheritable in
  // a separate step below.
  const Socket s = ::accept(listener, nullptr, nullptr);
  if (s == kNoSocket) return kNoSocket;
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  SetNonBlocking(s);
  const BOOL yes = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
  return s;
}

Socket ConnectLoopback(int port) {
  const Socket s = NewTcpSocket();
  if (s == kNoSocket) return kNoSocket;
  const sockaddr_in addr = LoopbackAddress(port);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::closesocket(s);
    return kNoSocket;
  }
  return s;
}

void CloseSocket(Socket socket) { ::closesocket(socket); }

void ShutdownSending(Socket socket) { ::shutdown(socket, SD_SEND); }

long SendSome(Socket socket, const char* data, std::size_t size) {
  // At most 1 MB a call: Wine handles each non-blocking send of a large buffer slowly, and the
  // 50 MB answers must leave within the world's write timeout.
  constexpr std::size_t kMostPerCall = 1 << 20;
  // The size is cut down before the cast to int, so a large size_t cannot overflow it. A result
  // smaller than `size` is normal and the caller must send the rest: 50 MB takes at least 50
  // calls.
  return ::send(socket, data, static_cast<int>(size < kMostPerCall ? size : kMostPerCall), 0);
}

long ReceiveSome(Socket socket, char* data, std::size_t size) {
  return ::recv(socket, data, static_cast<int>(size), 0);  // callers read into small buffers
}

SocketError LastSocketError() {
  // Winsock keeps its error code per thread and apart from errno, so it must be read before
  // another Winsock call replaces it.
  switch (::WSAGetLastError()) {
    case WSAEWOULDBLOCK:
      return SocketError::WouldBlock;
    case WSAEINTR:
      return SocketError::Interrupted;
    default:
      return SocketError::Other;
  }
}

std::string LastSocketErrorText() { return std::system_category().message(::WSAGetLastError()); }

int WaitForSockets(SocketWait* waits, std::size_t count, int timeoutMs) {
  WSAPOLLFD fds[8];
  // The fixed array holds eight entries; a larger count fails with -1 before any `ready` field is
  // touched.
  if (count > sizeof fds / sizeof fds[0]) return -1;
  for (std::size_t i = 0; i < count; ++i) {
    short events = 0;
    if ((waits[i].events & kReadable) != 0) events |= POLLRDNORM;
    if ((waits[i].events & kWritable) != 0) events |= POLLWRNORM;
    // A closed peer is always reported (POLLHUP); WSAPoll takes no request for it.
    fds[i] = {waits[i].socket, events, 0};
  }
  const int n = ::WSAPoll(fds, static_cast<ULONG>(count), timeoutMs < 0 ? -1 : timeoutMs);
  for (std::size_t i = 0; i < count; ++i) {
    // On a timeout or an error every entry's `ready` is cleared, as on the POSIX side.
    const short revents = n > 0 ? fds[i].revents : 0;
    waits[i].ready = 0;
    if ((revents & POLLRDNORM) != 0) waits[i].ready |= kReadable;
    if ((revents & POLLWRNORM) != 0) waits[i].ready |= kWritable;
    if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) waits[i].ready |= kHungUp;
  }
  return n == SOCKET_ERROR ? -1 : n;
}

WakeUp::WakeUp() {
  // Port 0 lets the system pick a free port, so several worlds can run side by side. The listener
  // serves for this one connection and is closed as soon as the loop ends.
  const Socket listener = OpenLoopbackListener(0);
  // This blocking connect can finish before anyone accepts, because the listener's queue takes the
  // connection; otherwise the one thread would wait for itself.
  writeEnd_ = ConnectLoopback(LocalPortOf(listener));
  // The listener is non-blocking, so accepting may find nothing yet. The loop tries up to 1000
  // times with a 1 ms sleep between tries, and is skipped when the connect failed.
  for (int tries = 0; writeEnd_ != kNoSocket && readEnd_ == kNoSocket && tries < 1000; ++tries) {
    readEnd_ = AcceptConnection(listener);
    if (readEnd_ == kNoSocket) ::Sleep(1);
  }
  ::closesocket(listener);
  // A constructor that throws gets no destructor call, so the write end must be closed here if it
  // was opened.
  if (readEnd_ == kNoSocket) {
    if (writeEnd_ != kNoSocket) ::closesocket(writeEnd_);
    throw std::runtime_error("test world: cannot make the wake-up connection");
  }
}

WakeUp::~WakeUp() {
  ::closesocket(readEnd_);
  ::closesocket(writeEnd_);
}

// The byte stays in the read end's buffer until someone receives it, which keeps that end
// readable.
void WakeUp::Signal() {
  const char one = 1;
  ::send(writeEnd_, &one, 1, 0);
}

}  // namespace pelgrane::world
