/*
 * Keeps one descriptor open under an exclusive flock from a successful Open until Close, and
 * reads, empties, appends and syncs through it. Each of those operations checks IsOpen first and,
 * on a closed file, fails without touching the stored reason. When a system call fails, its errno
 * text becomes the reason and stays there until another failure replaces it or the next Open
 * clears it.
 */
#include "platform/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelgrane::platform {

namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

LockedFile::~LockedFile() { Close(); }

LockOutcome LockedFile::Open(const std::filesystem::path& file) {
  Close();
  reason_.clear();
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    reason_ = std::strerror(errno);
    return LockOutcome::Failed;
  }
  // flock locks belong to the open file, so a second open of it in this process is refused
  // too, as a second program would be.
  int locked = 0;
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK; the loop repeats only when
  // a signal interrupted the call.
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // close may change errno, so the lock's own error is saved before it. Busy leaves the reason
    // empty.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return LockOutcome::Busy;
    reason_ = std::strerror(error);
    return LockOutcome::Failed;
  }
  handle_ = fd;
  return LockOutcome::Locked;
}

std::optional<std::string> LockedFile::ReadAll() {
  if (!IsOpen()) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  off_t at = 0;
  for (;;) {
    // pread takes its own offset, so reading starts at byte 0 wherever earlier appends left the
    // file position. A file of 70000 bytes can arrive as 65536, then 4464, and the 0 after that
    // ends the loop.
    const ssize_t got = ::pread(Descriptor(handle_), buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason_ = std::strerror(errno);
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

bool LockedFile::Truncate() {
  if (!IsOpen()) return false;
  if (::ftruncate(Descriptor(handle_), 0) == 0) return true;
  reason_ = std::strerror(errno);
  return false;
}

bool LockedFile::Append(std::string_view bytes) {
  if (!IsOpen()) return false;
  while (!bytes.empty()) {  // O_APPEND: every write lands at the end
    const ssize_t put = ::write(Descriptor(handle_), bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      reason_ = std::strerror(errno);
      return false;
    }
    // A write may take only part: if 4096 of 10000 bytes went out, the next round writes the other
    // 5904. A failure midway leaves the earlier part in the file.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool LockedFile::Sync() {
  if (!IsOpen()) return false;
  if (::fsync(Descriptor(handle_)) == 0) return true;
  reason_ = std::strerror(errno);
  return false;
}

void LockedFile::Close() {
  if (!IsOpen()) return;
  ::close(Descriptor(handle_));  // releases the flock
  // Marking it closed makes a second Close, such as the destructor's, do nothing.
  handle_ = kClosed;
}

}  // namespace pelgrane::platform
