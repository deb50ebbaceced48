/*
 * Opens the file once, checks its type and mode on that descriptor, and only then reads it to the
 * end. A refusal closes the descriptor and returns its status before any content is read. The
 * command text for tightening the mode is built here too.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelgrane::platform {

// Reads the whole file through one descriptor, so that the permissions checked are
// those of the file actually read.
PrivateFileRead ReadPrivateFile(const std::filesystem::path& file) {
  PrivateFileRead read;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    read.status = error == ENOENT ? PrivateFileStatus::Missing : PrivateFileStatus::CannotOpen;
    read.reason = std::strerror(error);
    return read;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    read.status = PrivateFileStatus::NotRegular;
    return read;
  }
  // One group or other bit is enough to refuse: 0640 keeps 0040 under this mask and gives TooOpen,
  // while 0600 and 0400 pass.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::close(fd);
    read.status = PrivateFileStatus::TooOpen;
    return read;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      read.status = PrivateFileStatus::CannotRead;
      read.reason = std::strerror(errno);
      // What was read before the error is dropped, so a caller never gets half a file.
      read.content.clear();
      break;
    }
    if (got == 0) break;
    read.content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return read;
}

std::string MakePrivateCommand(const std::string& quotedFile) { return "chmod 600 " + quotedFile; }

}  // namespace pelgrane::platform
