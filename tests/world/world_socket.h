#pragma once
// The few socket calls the world makes, one interface for POSIX and Windows (world_socket_posix.cpp
// or world_socket_windows.cpp, picked by CMake). Sockets are httplib's socket_t; every function
// starts the system's socket library first where it needs starting.
#include <httplib.h>

#include <cstddef>
#include <string>

namespace pelgrane::world {

using Socket = socket_t;
inline const Socket kNoSocket = INVALID_SOCKET;

// 127.0.0.1:port (0: ephemeral), non-blocking, listening. Throws std::runtime_error.
Socket OpenLoopbackListener(int port);
int LocalPortOf(Socket socket);
// The next pending connection, non-blocking and without Nagle delay; kNoSocket when none.
Socket AcceptConnection(Socket listener);
// A blocking connection to 127.0.0.1:port; kNoSocket when it cannot connect.
Socket ConnectLoopback(int port);
void CloseSocket(Socket socket);
void ShutdownSending(Socket socket);

// Like send() and recv(): bytes moved, 0 at end of stream (receive only), -1 on error. Sending
// never raises a signal on a connection the peer closed.
long SendSome(Socket socket, const char* data, std::size_t size);
long ReceiveSome(Socket socket, char* data, std::size_t size);

enum class SocketError { WouldBlock, Interrupted, Other };
// What the last failed socket call on this thread ran into.
SocketError LastSocketError();
std::string LastSocketErrorText();

// One socket to wait for: `events` and `ready` are sets of the flags below.
inline constexpr short kReadable = 1;
inline constexpr short kWritable = 2;
inline constexpr short kHungUp = 4;  // the peer closed or the connection failed (ready only)
struct SocketWait {
  Socket socket;
  short events;
  short ready = 0;
};
// Like poll(): the number of entries ready, 0 on timeout, -1 on error; a negative timeout waits
// without end.
int WaitForSockets(SocketWait* waits, std::size_t count, int timeoutMs);

// Something every wait of the world can include to be woken at once when the world stops: its
// socket becomes readable for good after Signal(). POSIX: an eventfd; Windows: one end of a
// loopback connection, as WSAPoll waits on sockets only.
class WakeUp {
 public:
  WakeUp();  // throws std::runtime_error
  ~WakeUp();
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;
  Socket socket() const { return readEnd_; }
  void Signal();

 private:
  Socket readEnd_ = kNoSocket;
  Socket writeEnd_ = kNoSocket;
};

// The ip text and port of either end of a connected socket; left unchanged when unknown.
void PeerAddressOf(Socket socket, std::string& ip, int& port);
void LocalAddressOf(Socket socket, std::string& ip, int& port);

}  // namespace pelgrane::world
