/*
 * Writes the bytes to a temporary file beside the target, flushes and closes it, then moves it
 * over the target. Both public functions run through ReplaceWhole and differ in how the temporary
 * file is created: with the C runtime's exclusive open, or with a private access list through
 * CreatePrivate. Either way `errno` tells the creation loop whether the name was taken, while
 * `reason` carries the text for the caller.
 */
#include "platform/file_replace.h"
#include "platform/private_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>

#include "platform/windows_error_text.h"
#include "platform/windows_private_access.h"

namespace pelgrane::platform {

namespace {

// For `errno` values only; codes from GetLastError are numbered differently and go to
// WindowsReason.
std::string SystemReason(int error) { return std::generic_category().message(error); }

std::string WindowsReason(DWORD error) { return WindowsErrorText(error); }

// A name in the same folder (a move is atomic only within one volume), unique per process and
// call; creating it exclusively below refuses a name that exists anyway.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> serial{0};
  const std::wstring name = target.filename().wstring();
  // With 200 characters of base name, the additions bring the name to at most 231, below the usual
  // limit of 255.
  const std::wstring base = name.size() <= 200 ? name : L"pelgrane";
  return target.parent_path() /
         (L"." + base + L".partial-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(serial++));
}

// A private file is made with its access list (and no sharing until it is closed), so no one
// else ever holds a handle to it; the move keeps the list, whatever the earlier file allowed.
int CreatePrivate(const std::filesystem::path& temporary, PrivateAccess& access, std::string& reason) {
  const HANDLE handle =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, access.Attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // The creation loop tries another name only on EEXIST. Any other error becomes EACCES, which
    // ends the loop, and `reason` keeps the real cause.
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
    reason = WindowsReason(error);
    return -1;
  }
  // On success the descriptor owns the handle, and _close later closes both. On failure the handle
  // is still separate and has to be closed here.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    reason = SystemReason(errno);
    CloseHandle(handle);
    DeleteFileW(temporary.c_str());
  }
  return fd;
}

FileReplaceOutcome ReplaceWhole(const std::filesystem::path& path, std::string_view bytes, const WriteSome& writeSome,
                                bool ownerOnly) {
  std::string reason;
  std::unique_ptr<PrivateAccess> access;
  if (ownerOnly) {
    access = std::make_unique<PrivateAccess>(false);
    // Checked before any file is created, so there is nothing to remove.
    if (!access->Reason().empty()) return {false, access->Reason(), {}};
  }
  std::error_code linkError;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, linkError))) {
    // Resolved before the temporary name is made, so that the new file lies in the folder of the
    // file the link names. If resolving fails, `target` stays the given path.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, linkError);
    if (!linkError) target = resolved;
  }
  std::filesystem::path temporary;
  int fd = -1;
  // Each attempt gets a new serial number, so a name left over from an earlier process is passed
  // over.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryBeside(target);
    if (ownerOnly) {
      fd = CreatePrivate(temporary, *access, reason);
    } else {
      fd = _wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
      if (fd < 0) reason = SystemReason(errno);
    }
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return {false, reason, {}};

  // Closes before removing, since Windows does not delete a file the C runtime holds open. The
  // caller builds `why` beforehand, so these calls cannot change the `errno` it reports.
  const auto fail = [&](const std::string& why) {
    if (fd >= 0) _close(fd);
    _wremove(temporary.c_str());
    return FileReplaceOutcome{false, why, {}};
  };

  std::size_t done = 0;
  while (done < bytes.size()) {
    // _write takes an unsigned count but returns an int, so a chunk must stay within int. With
    // full writes, 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    const ssize_t n = writeSome ? writeSome(fd, bytes.data() + done, chunk)
                                : _write(fd, bytes.data() + done, static_cast<unsigned>(chunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(SystemReason(errno));
    }
    // No progress and no error would otherwise repeat forever.
    if (n == 0) return fail(SystemReason(EIO));
    done += static_cast<std::size_t>(n);
  }
  // Must come before the move, or the target's name could point to data that has not reached the
  // disk.
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) return fail(WindowsReason(GetLastError()));
  const int closed = _close(fd);
  // Keeps `fail` from closing the descriptor a second time. The file has to be closed by now, as
  // the open descriptor would block the move.
  fd = -1;
  if (closed != 0) return fail(SystemReason(errno));
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(WindowsReason(GetLastError()));
  }
  return {true, {}, {}};
}

}  // namespace

FileReplaceOutcome ReplaceFileWhole(const std::filesystem::path& path, std::string_view bytes,
                                    const WriteSome& writeSome, const SyncFolder& /*syncFolder*/) {
  return ReplaceWhole(path, bytes, writeSome, false);
}

FileReplaceOutcome ReplacePrivateFile(const std::filesystem::path& file, std::string_view bytes) {
  return ReplaceWhole(file, bytes, {}, true);
}

}  // namespace pelgrane::platform
