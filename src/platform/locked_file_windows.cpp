#include "platform/locked_file.h"

#include <windows.h>

#include "platform/windows_error_text.h"

namespace pelgrane::platform {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The lock covers one byte far past any journal's end: Windows' locks are mandatory, and one
// over the data would keep every other reader (a check, a test watching the file) out of it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

OVERLAPPED LockPlace() {
  OVERLAPPED place{};
  place.Offset = 0;
  place.OffsetHigh = kLockOffsetHigh;
  return place;
}

}  // namespace

LockedFile::~LockedFile() { Close(); }

LockOutcome LockedFile::Open(const std::filesystem::path& file) {
  Close();
  reason_.clear();
  // Others may open it (and fail at the lock, which says why); deleting is shared so that the
  // holder itself can remove it once it is done.
  HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    reason_ = WindowsErrorText(error);
    return LockOutcome::Failed;
  }
  OVERLAPPED place = LockPlace();
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return LockOutcome::Busy;
    reason_ = WindowsErrorText(error);
    return LockOutcome::Failed;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  return LockOutcome::Locked;
}

std::optional<std::string> LockedFile::ReadAll() {
  if (!IsOpen()) return std::nullopt;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(Handle(handle_), start, nullptr, FILE_BEGIN)) {
    reason_ = WindowsErrorText(GetLastError());
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(Handle(handle_), buffer, sizeof buffer, &got, nullptr)) {
      reason_ = WindowsErrorText(GetLastError());
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

bool LockedFile::Truncate() {
  if (!IsOpen()) return false;
  LARGE_INTEGER start{};
  if (SetFilePointerEx(Handle(handle_), start, nullptr, FILE_BEGIN) && SetEndOfFile(Handle(handle_))) return true;
  reason_ = WindowsErrorText(GetLastError());
  return false;
}

bool LockedFile::Append(std::string_view bytes) {
  if (!IsOpen()) return false;
  LARGE_INTEGER none{};
  if (!SetFilePointerEx(Handle(handle_), none, nullptr, FILE_END)) {
    reason_ = WindowsErrorText(GetLastError());
    return false;
  }
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    if (!WriteFile(Handle(handle_), bytes.data(), chunk, &put, nullptr) || put == 0) {
      reason_ = WindowsErrorText(GetLastError());
      return false;
    }
    bytes.remove_prefix(put);
  }
  return true;
}

bool LockedFile::Sync() {
  if (!IsOpen()) return false;
  if (FlushFileBuffers(Handle(handle_))) return true;
  reason_ = WindowsErrorText(GetLastError());
  return false;
}

void LockedFile::Close() {
  if (!IsOpen()) return;
  OVERLAPPED place = LockPlace();
  UnlockFileEx(Handle(handle_), 0, 1, 0, &place);
  CloseHandle(Handle(handle_));
  handle_ = kClosed;
}

}  // namespace pelgrane::platform
