#include "platform/private_folder.h"

#include <windows.h>

#include <aclapi.h>

#include <system_error>

#include "platform/windows_error_text.h"
#include "platform/windows_private_access.h"

namespace pelgrane::platform {

namespace {

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != FALSE; }

// A protected list that lets the user in and no one else but SYSTEM and the Administrators:
// setting it again would walk everything inside (a browser profile holds thousands of files).
bool AlreadyPrivate(const std::filesystem::path& folder, PSID user) {
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                            &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  bool only = list != nullptr && GetSecurityDescriptorControl(descriptor, &control, &revision) &&
              (control & SE_DACL_PROTECTED) != 0;
  bool userAllowed = false;
  for (DWORD i = 0; only && i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(list, i, &entry)) {
      only = false;
      break;
    }
    if (static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
    const bool isUser = EqualSid(sid, user) != FALSE;
    userAllowed = userAllowed || isUser;
    only = isUser || IsWellKnown(sid, WinLocalSystemSid) || IsWellKnown(sid, WinBuiltinAdministratorsSid);
  }
  LocalFree(descriptor);
  return only && userAllowed;
}

}  // namespace

std::string MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The system category's own message is in the ANSI code page, not UTF-8.
  if (error) {
    return error.category() == std::system_category() ? WindowsErrorText(static_cast<unsigned long>(error.value()))
                                                      : error.message();
  }
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return WindowsErrorText(GetLastError());
  // A link or junction would take the list to whatever folder it points at.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return WindowsErrorText(ERROR_DIRECTORY);
  }
  PrivateAccess access(true);
  if (!access.Reason().empty()) return access.Reason();
  if (AlreadyPrivate(folder, access.Owner())) return {};
  // The owner stays: changing it takes a right the owner does not always hold.
  std::wstring name = folder.wstring();
  const DWORD result = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, access.List(), nullptr);
  return result == ERROR_SUCCESS ? std::string() : WindowsErrorText(result);
}

}  // namespace pelgrane::platform
