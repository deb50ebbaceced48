#include "platform/file_replace.h"
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace pelgrane::platform {

namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

// The file the bytes finally belong to: the target of a symbolic link (also a dangling one,
// which writing through the link used to create), the path itself otherwise.
std::filesystem::path FinalTarget(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved;
}

// A hidden name in the same folder (rename is atomic only within one file system), unique per
// process and call; O_EXCL below refuses a name that exists anyway.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> serial{0};
  // A name near the 255-byte limit leaves no room for the additions: then a short one.
  const std::string base = target.filename().string().size() <= 200 ? target.filename().string() : "pelgrane";
  return target.parent_path() /
         ("." + base + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
}

int OpenFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FileReplaceOutcome ReplaceWhole(const std::filesystem::path& path, std::string_view bytes, const WriteSome& writeSome,
                                const SyncFolder& syncFolder, bool ownerOnly) {
  const std::filesystem::path target = FinalTarget(path);
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryBeside(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return {false, SystemReason(errno), {}};

  const auto fail = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return FileReplaceOutcome{false, SystemReason(error), {}};
  };

  // Replacing a file in place kept its permissions; the new file takes them over. A private
  // file is private before it holds a byte.
  struct stat earlier {};
  if (ownerOnly) {
    if (::fchmod(fd, 0600) != 0) return fail(errno);
  } else if (::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode)) {
    if (::fchmod(fd, earlier.st_mode & 07777) != 0) return fail(errno);
  }

  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = writeSome ? writeSome(fd, bytes.data() + done, bytes.size() - done)
                                : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) return fail(EIO);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);

  // The rename itself reaches the disk only with the folder; a file system that cannot flush a
  // folder (EINVAL) has nothing more to do.
  // The new file is in place by now: whatever fails from here on is a warning, since saying
  // "not written" would keep the rows for a second run that writes them twice.
  const int folder = OpenFolder(target);
  if (folder < 0) return {true, {}, SystemReason(errno)};
  const int synced = syncFolder ? syncFolder(folder) : ::fsync(folder);
  const int syncError = errno;
  ::close(folder);
  if (synced != 0 && syncError != EINVAL) return {true, {}, SystemReason(syncError)};
  return {true, {}, {}};
}

}  // namespace

FileReplaceOutcome ReplaceFileWhole(const std::filesystem::path& path, std::string_view bytes,
                                    const WriteSome& writeSome, const SyncFolder& syncFolder) {
  return ReplaceWhole(path, bytes, writeSome, syncFolder, false);
}

FileReplaceOutcome ReplacePrivateFile(const std::filesystem::path& file, std::string_view bytes) {
  return ReplaceWhole(file, bytes, {}, {}, true);
}

}  // namespace pelgrane::platform
