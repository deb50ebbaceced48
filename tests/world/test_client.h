#pragma once
// A deliberately plain client for the world's own tests: raw bytes on a socket, so the tests see
// exactly what the server sent and can send what no HTTP library would.
#include <chrono>
#include <string>
#include <string_view>

#include "world/world_socket.h"

namespace pelgrane::world::testing {

class RawClient {
 public:
  explicit RawClient(int port);  // connects to 127.0.0.1:port; fails the test when it cannot
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void Send(std::string_view bytes);
  // Whatever arrives within `timeout`, at most `max` bytes; "" when nothing came.
  std::string ReadSome(std::chrono::milliseconds timeout, std::size_t max = 64 * 1024);
  // Everything until the server closes the connection or `timeout` passes.
  std::string ReadUntilClosed(std::chrono::milliseconds timeout);
  // One answer: its head and as many body bytes as its Content-Length declares (or until close).
  std::string ReadAnswer(std::chrono::milliseconds timeout);
  // True when the server closed the connection (end of stream) within `timeout`.
  bool SeesClose(std::chrono::milliseconds timeout);
  void Close();

 private:
  Socket fd_ = kNoSocket;
  std::string pending_;  // bytes read past the previous answer
};

struct Answer {
  int status = 0;
  std::string head;  // status line and header lines, up to and including the empty line
  std::string body;
  std::string Header(std::string_view name) const;  // first one, letter case ignored
};
Answer SplitAnswer(const std::string& bytes);

std::string ReadFile(const std::string& path);

}  // namespace pelgrane::world::testing
