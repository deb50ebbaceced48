/*
 * Makes a named pipe and feeds it from a thread, which waits for the release, then for a reader,
 * writes the bytes once and closes.
 */
#include "support/slow_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace pelgrane::testing {

bool SlowFile::Supported() { return true; }

bool SlowFile::Start(const std::filesystem::path& file, std::string bytes, const std::atomic<bool>& release) {
  if (::mkfifo(file.c_str(), 0600) != 0) return false;
  feeder_ = std::jthread([file, bytes = std::move(bytes), &release] {
    // Waits at most 300 times 10 ms, about 3 seconds, then goes on even without a release.
    for (int i = 0; i < 300 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int fd = -1;
    for (int i = 0; i < 500 && fd < 0; ++i) {  // until the reader opens the pipe
      // With O_NONBLOCK this fails while nobody reads, so the loop can give up and the thread's
      // join cannot hang here.
      fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    // The descriptor blocks again, so bytes beyond the pipe's capacity wait for the reader.
    [[maybe_unused]] const ssize_t sent = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
  });
  return true;
}

}  // namespace pelgrane::testing
