/*
 * Sends raw bytes to the world over a loopback socket, reads answers back and splits them into
 * status, head and body. ReadAnswer may receive more than one answer at once and keeps the surplus
 * in pending_, which the next read call returns first. Failures to connect, send or open a file
 * are reported as gtest failures.
 */
#include "world/test_client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "world/raw_request.h"
#include "world/world_socket.h"

namespace pelgrane::world::testing {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  // A passed deadline gives 0, so the wait only checks what is already there.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

RawClient::RawClient(int port) {
  fd_ = ConnectLoopback(port);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and cannot
  // be used in a constructor.
  EXPECT_NE(fd_, kNoSocket) << "connect to port " << port << ": " << LastSocketErrorText();
}

RawClient::~RawClient() { Close(); }

void RawClient::Close() {
  if (fd_ != kNoSocket) CloseSocket(fd_);
  // Resetting the handle makes a second Close(), such as the destructor's, do nothing.
  fd_ = kNoSocket;
}

void RawClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A socket may take only part of the bytes, so the rest is offered again until none is left.
    const long n = SendSome(fd_, bytes.data(), bytes.size());
    ASSERT_GT(n, 0) << "send failed";
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string RawClient::ReadSome(std::chrono::milliseconds timeout, std::size_t max) {
  // Kept bytes are returned without touching the socket or waiting.
  if (!pending_.empty()) {
    std::string out = pending_.substr(0, max);
    pending_.erase(0, out.size());
    return out;
  }
  SocketWait wait{fd_, kReadable};
  if (WaitForSockets(&wait, 1, static_cast<int>(timeout.count())) <= 0) return {};
  std::string buf(max, '\0');
  const long n = ReceiveSome(fd_, buf.data(), buf.size());
  buf.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return buf;
}

std::string RawClient::ReadUntilClosed(std::chrono::milliseconds timeout) {
  // The deadline covers the whole read; a server that trickles bytes cannot extend it.
  const auto deadline = Clock::now() + timeout;
  std::string out;
  out.swap(pending_);
  char buf[16384];
  for (;;) {
    SocketWait wait{fd_, kReadable};
    if (WaitForSockets(&wait, 1, MillisecondsLeft(deadline)) <= 0) return out;
    const long n = ReceiveSome(fd_, buf, sizeof buf);
    if (n <= 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

std::string RawClient::ReadAnswer(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string in;
  in.swap(pending_);
  char buf[16384];
  // npos means the head is still incomplete, npos - 1 means no Content-Length (read until close),
  // anything else is the total size wanted.
  std::size_t need = std::string::npos;
  for (;;) {
    if (need == std::string::npos) {
      const std::size_t headEnd = FindHeadEnd(in);
      if (headEnd != std::string::npos) {
        const Answer head = SplitAnswer(in.substr(0, headEnd));
        const std::string length = head.Header("Content-Length");
        need = length.empty() ? std::string::npos - 1 : headEnd + std::stoull(length);
      }
    }
    if (need < std::string::npos - 1 && in.size() >= need) {
      // With an 80-byte head and Content-Length 20, need is 100; of 130 bytes received, the last
      // 30 wait here for the next read.
      pending_ = in.substr(need);
      in.resize(need);
      return in;
    }
    SocketWait wait{fd_, kReadable};
    if (WaitForSockets(&wait, 1, MillisecondsLeft(deadline)) <= 0) return in;
    const long n = ReceiveSome(fd_, buf, sizeof buf);
    if (n <= 0) return in;
    in.append(buf, static_cast<std::size_t>(n));
  }
}

// Data that arrives before the close is discarded, and a failed receive counts as a close too.
bool RawClient::SeesClose(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  char buf[4096];
  for (;;) {
    SocketWait wait{fd_, kReadable};
    if (WaitForSockets(&wait, 1, MillisecondsLeft(deadline)) <= 0) return false;
    const long n = ReceiveSome(fd_, buf, sizeof buf);
    if (n <= 0) return true;
  }
}

std::string Answer::Header(std::string_view name) const {
  // Starting at the first line end skips the status line.
  std::size_t start = head.find("\r\n");
  while (start != std::string::npos && start + 2 < head.size()) {
    start += 2;
    const std::size_t end = head.find("\r\n", start);
    const std::string_view line = std::string_view(head).substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsIgnoreCase(line.substr(0, colon), name)) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return std::string(value);
    }
    start = end;
  }
  return {};
}

Answer SplitAnswer(const std::string& bytes) {
  Answer answer;
  const std::size_t headEnd = FindHeadEnd(bytes);
  // Without an empty line, headEnd is npos and all bytes become the head, with an empty body.
  answer.head = bytes.substr(0, headEnd);
  if (headEnd != std::string::npos) answer.body = bytes.substr(headEnd);
  if (answer.head.rfind("HTTP/1.1 ", 0) == 0 && answer.head.size() >= 12) {
    // In "HTTP/1.1 200 OK" the code stands at offsets 9 to 11; other beginnings leave status at 0.
    answer.status = std::atoi(answer.head.substr(9, 3).c_str());
  }
  return answer;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pelgrane::world::testing
