/*
 * Opens the file, judges its access list through that same handle and reads to the end only if the
 * list passes, so the check and the content concern one file. Directories are turned away by their
 * attributes before the open, other non-disk objects by their handle type after it. The status
 * starts as Read and changes only on a failure, and every path after a successful open closes the
 * handle.
 */
#include "platform/private_file.h"

#include <windows.h>

#include <aclapi.h>

#include <system_error>

#include "platform/windows_error_text.h"

namespace pelgrane::platform {

namespace {

std::string WindowsReason(DWORD error) { return WindowsErrorText(error); }

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != FALSE; }

// Reading is allowed to the owner, SYSTEM and the Administrators group only; no access list at
// all lets everyone in.
bool OnlyOwnerMayRead(HANDLE file) {
  // The owner and the list point into the descriptor, so they may be used only until LocalFree,
  // and the descriptor alone is freed.
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    // An access list that cannot be fetched counts as not private, so the caller reports TooOpen.
    return false;
  }
  // A list that exists but has no entries grants nobody anything, so it passes without a round of
  // the loop.
  bool ownerOnly = dacl != nullptr;
  constexpr ACCESS_MASK kReading = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
  for (DWORD i = 0; ownerOnly && i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) continue;
    const auto* header = static_cast<ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    // Entries that give no reading right are passed over, so a write-only grant to another account
    // does not refuse the file.
    if ((allowed->Mask & kReading) == 0) continue;
    PSID sid = &allowed->SidStart;
    // CREATOR OWNER is a placeholder that Windows replaces with the creator's SID on inheritance,
    // so it names no further account.
    if (EqualSid(sid, owner) || IsWellKnown(sid, WinLocalSystemSid) || IsWellKnown(sid, WinBuiltinAdministratorsSid) ||
        IsWellKnown(sid, WinCreatorOwnerSid)) {
      continue;
    }
    ownerOnly = false;
  }
  LocalFree(descriptor);
  return ownerOnly;
}

}  // namespace

PrivateFileRead ReadPrivateFile(const std::filesystem::path& file) {
  PrivateFileRead read;
  // CreateFileW, opened as below, fails on a directory, which would come out as CannotOpen instead
  // of NotRegular. When the attributes cannot be read, the open goes ahead and supplies the error.
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    read.status = PrivateFileStatus::NotRegular;
    return read;
  }
  // READ_CONTROL is the right GetSecurityInfo needs on this handle. Sharing only reading keeps
  // others from opening the file to write or delete while it is read.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    read.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PrivateFileStatus::Missing
                                                                                 : PrivateFileStatus::CannotOpen;
    read.reason = WindowsReason(error);
    return read;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    read.status = PrivateFileStatus::NotRegular;
    return read;
  }
  if (!OnlyOwnerMayRead(handle)) {
    CloseHandle(handle);
    read.status = PrivateFileStatus::TooOpen;
    return read;
  }
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
      read.status = PrivateFileStatus::CannotRead;
      read.reason = WindowsReason(GetLastError());
      // Bytes read before the error are dropped, so content is never partial.
      read.content.clear();
      break;
    }
    if (got == 0) break;
    read.content.append(buffer, got);
  }
  CloseHandle(handle);
  return read;
}

// The text is meant for cmd.exe, which expands %USERNAME%; /inheritance:r removes the inherited
// entries and /grant:r replaces the user's earlier grants.
std::string MakePrivateCommand(const std::string& quotedFile) {
  return "icacls " + quotedFile + " /inheritance:r /grant:r %USERNAME%:F";
}

}  // namespace pelgrane::platform
