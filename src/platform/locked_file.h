#pragma once
// A file that one process at a time may hold: opened (made when missing) for reading and
// appending, with an exclusive lock that another process asking for it is refused at once
// (flock(2) / LockFileEx). The lock goes with the file's closing, and with the process, so a
// killed program never leaves it held.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelgrane::platform {

enum class LockOutcome {
  Locked,  // open and ours
  Busy,    // another holder has it
  Failed,  // it cannot be opened (see LockedFile::Reason)
};

class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens `file`, making it (owner-only) when missing, and takes the lock without waiting.
  LockOutcome Open(const std::filesystem::path& file);
  bool IsOpen() const { return handle_ != kClosed; }
  // Why the last Open or write failed: the system's text (UTF-8).
  const std::string& Reason() const { return reason_; }

  // The whole file from its start; nothing when it cannot be read.
  std::optional<std::string> ReadAll();
  // Empties the file.
  bool Truncate();
  // Writes all of `bytes` at the file's end.
  bool Append(std::string_view bytes);
  // Forces what was written onto the disk.
  bool Sync();
  // Releases the lock and closes the file; the file stays.
  void Close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;  // a descriptor, or a HANDLE on Windows
  std::string reason_;
};

}  // namespace pelgrane::platform
