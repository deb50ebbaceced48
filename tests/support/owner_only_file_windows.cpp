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

// An entry granting `permissions` to the account or group `sid`.
EXPLICIT_ACCESSW Grant(std::vector<unsigned char>& sid, DWORD permissions, TRUSTEE_TYPE type) {
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = permissions;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = type;
  access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid.data());
  return access;
}

std::vector<unsigned char> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// Full access for the current user, plus `others` reading the file when given.
bool SetAccessList(const std::filesystem::path& file, std::vector<unsigned char> others) {
  std::vector<unsigned char> user = CurrentUserSid();
  if (user.empty()) return false;
  std::vector<EXPLICIT_ACCESSW> entries{Grant(user, GENERIC_ALL, TRUSTEE_IS_USER)};
  if (!others.empty()) entries.push_back(Grant(others, GENERIC_READ, TRUSTEE_IS_WELL_KNOWN_GROUP));
  PACL acl = nullptr;
  if (SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &acl) != ERROR_SUCCESS) {
    return false;
  }
  std::wstring name = file.wstring();
  // Protected: no entry inherited from the folder lets anyone else in.
  // The owner too: the check compares the entries with the file's owner, which Wine may report
  // as another account than the one the program runs as.
  const DWORD result = SetNamedSecurityInfoW(
      name.data(), SE_FILE_OBJECT,
      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, user.data(),
      nullptr, acl, nullptr);
  LocalFree(acl);
  return result == ERROR_SUCCESS;
}

}  // namespace

bool MakeOwnerOnly(const std::filesystem::path& file) { return SetAccessList(file, {}); }

std::vector<OpeningToOthers> WaysToOpenToOthers() {
  std::vector<OpeningToOthers> ways;
  const struct {
    const char* name;
    WELL_KNOWN_SID_TYPE group;
  } groups[] = {
      {"Everyone may read", WinWorldSid},
  };
  // Only Everyone: Wine keeps a file's access list as Unix mode bits, where an entry for a group
  // such as Users or Authenticated Users does not survive, so such cases would prove nothing.
  for (const auto& g : groups) {
    const WELL_KNOWN_SID_TYPE group = g.group;
    ways.push_back({g.name, [group](const std::filesystem::path& file) {
                      std::vector<unsigned char> sid = WellKnownSid(group);
                      return !sid.empty() && SetAccessList(file, sid);
                    }});
  }
  return ways;
}

}  // namespace pelgrane::testing
