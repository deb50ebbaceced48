/*
 * Implements the world's socket calls with POSIX and Linux calls. Listeners and the connections
 * accepted from them are non-blocking, so a caller waits for them in WaitForSockets and then
 * accepts, sends or receives; connections from ConnectLoopback block. A failed call leaves its
 * reason in errno, which LastSocketError and LastSocketErrorText read, so they must be called
 * before another system call overwrites it.
 */
#include "world/world_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "world/world_socket_address.h"

namespace pelgrane::world {

Socket OpenLoopbackListener(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("test world: socket() failed");
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const sockaddr_in addr = LoopbackAddress(port);
  // listen() runs just when bind() succeeded. Either failure closes the descriptor by hand before
  // the throw, as no object owns it yet.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 256) != 0) {
    ::close(fd);
    throw std::runtime_error("test world: cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  return fd;
}

// Tells which port the system chose for a listener opened with port 0. The address starts zeroed,
// so a failed getsockname() gives port 0.
int LocalPortOf(Socket socket) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

Socket AcceptConnection(Socket listener) {
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so accept4() is
  // given both flags again.
  const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return kNoSocket;
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return fd;
}

Socket ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNoSocket;
  const sockaddr_in addr = LoopbackAddress(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return kNoSocket;
  }
  return fd;
}

void CloseSocket(Socket socket) { ::close(socket); }

void ShutdownSending(Socket socket) { ::shutdown(socket, SHUT_WR); }

long SendSome(Socket socket, const char* data, std::size_t size) {
  // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE and by default end the
  // process; with it the call fails with EPIPE.
  return static_cast<long>(::send(socket, data, size, MSG_NOSIGNAL));
}

long ReceiveSome(Socket socket, char* data, std::size_t size) {
  return static_cast<long>(::recv(socket, data, size, 0));
}

SocketError LastSocketError() {
  if (errno == EINTR) return SocketError::Interrupted;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return SocketError::WouldBlock;
  return SocketError::Other;
}

std::string LastSocketErrorText() { return std::strerror(errno); }

int WaitForSockets(SocketWait* waits, std::size_t count, int timeoutMs) {
  pollfd fds[8];
  if (count > sizeof fds / sizeof fds[0]) return -1;
  for (std::size_t i = 0; i < count; ++i) {
    short events = 0;
    if ((waits[i].events & kReadable) != 0) events |= POLLIN;
    if ((waits[i].events & kWritable) != 0) events |= POLLOUT;
    // POLLRDHUP, the peer's end of sending, is reported just when asked for; POLLHUP, POLLERR and
    // POLLNVAL come unasked, so an entry can be ready with kHungUp it did not request.
    if ((waits[i].events & kHungUp) != 0) events |= POLLRDHUP;
    fds[i] = {waits[i].socket, events, 0};
  }
  const int n = ::poll(fds, count, timeoutMs);
  for (std::size_t i = 0; i < count; ++i) {
    // On a timeout or an error every entry's `ready` is cleared, so flags from an earlier wait
    // cannot be taken for new ones.
    const short revents = n > 0 ? fds[i].revents : 0;
    waits[i].ready = 0;
    if ((revents & POLLIN) != 0) waits[i].ready |= kReadable;
    if ((revents & POLLOUT) != 0) waits[i].ready |= kWritable;
    if ((revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) waits[i].ready |= kHungUp;
  }
  return n;
}

WakeUp::WakeUp() {
  // One eventfd serves as both ends, which is why the destructor closes a single descriptor.
  readEnd_ = writeEnd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (readEnd_ < 0) throw std::runtime_error("test world: eventfd() failed");
}

WakeUp::~WakeUp() { ::close(readEnd_); }

void WakeUp::Signal() {
  // An eventfd takes writes of eight bytes. The counter stays above zero until it is read, and
  // that keeps the socket readable.
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(writeEnd_, &one, sizeof one);
}

}  // namespace pelgrane::world
