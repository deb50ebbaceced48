#include "support/owner_only_file.h"

#include <windows.h>
#include <aclapi.h>

#include <string>
#include <vector>

namespace pelgrane::testing {
namespace {

// The user this process runs as; empty when it cannot be read.
std::vector<unsigned char> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  const bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!ok) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  std::vector<unsigned char> copy(GetLengthSid(sid));
  CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

}  // namespace

bool MakeOwnerOnly(const std::filesystem::path& file) {
  std::vector<unsigned char> user = CurrentUserSid();
  if (user.empty()) return false;
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_USER;
  access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(user.data());
  PACL acl = nullptr;
  if (SetEntriesInAclW(1, &access, nullptr, &acl) != ERROR_SUCCESS) return false;
  std::wstring name = file.wstring();
  // Protected: no entry inherited from the folder lets anyone else in.
  // The owner too: the check compares the entries with the file's owner, which Wine may report
  // as another account than the one the program runs as.
  const DWORD result = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                                 PROTECTED_DACL_SECURITY_INFORMATION,
                                             user.data(), nullptr, acl, nullptr);
  LocalFree(acl);
  return result == ERROR_SUCCESS;
}

}  // namespace pelgrane::testing
