/*
 * Gives the private folder tests their Windows access lists: OpenFolderToOthers puts a list on a
 * folder that lets everyone read, and OnlyOwnerMayEnter reads a folder's list back and judges it
 * entry by entry. Both compare or grant by the SID that CurrentUserSid takes from the process
 * token, and both give up with a failure when it comes back empty.
 */
#include <windows.h>

#include <aclapi.h>

#include <vector>

#include "platform/folder_access.h"

namespace pelgrane::testing {
namespace {

// Returns the SID as bytes of its own, or an empty vector on failure. TOKEN_USER holds only a
// pointer into the buffer it was read to, so the SID has to be copied out before that buffer goes.
std::vector<unsigned char> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // This first call is expected to fail; it only reports the size needed. Size stays 0 if even
  // that did not work, which the check below catches.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  return {static_cast<unsigned char*>(sid), static_cast<unsigned char*>(sid) + GetLengthSid(sid)};
}

}  // namespace

// The entries of the folder's access list that allow anything: none may be for another account
// than the user, SYSTEM or the Administrators, and the user's must be there, passed down to what
// is made inside. Whether the list is protected from the folder above shows only as entries for
// others: Wine keeps a list as Unix mode bits, which have no such flag (nor inheritance).
::testing::AssertionResult OnlyOwnerMayEnter(const std::filesystem::path& folder) {
  // Both flags are needed: one passes the entry down to files, the other to folders.
  constexpr BYTE kPassedDown = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  std::vector<unsigned char> user = CurrentUserSid();
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (user.empty() || GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                            &list, nullptr, &descriptor) != ERROR_SUCCESS) {
    return ::testing::AssertionFailure() << "cannot read the access list of " << folder;
  }
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  bool userFound = false;
  // A null list grants everything, whereas a list with no entries grants nothing; the latter skips
  // the loop and fails for want of the user's entry.
  if (list == nullptr) result = ::testing::AssertionFailure() << "no access list: everyone may enter";
  for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
    void* entry = nullptr;
    // Entries that deny, or are of another type, let nobody in by this measure, and only this type
    // has the layout the cast below relies on.
    if (!GetAce(list, i, &entry) || static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    if (EqualSid(sid, user.data())) {
      // One entry with both flags is enough; the user may have further entries without them.
      userFound = userFound || (allowed->Header.AceFlags & kPassedDown) == kPassedDown;
    } else if (!IsWellKnownSid(sid, WinLocalSystemSid) && !IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) {
      result = ::testing::AssertionFailure() << "entry " << i << " lets another account in";
    }
  }
  // Asked only while nothing else failed, so an earlier reason is not overwritten.
  if (result && !userFound) result = ::testing::AssertionFailure() << "no entry for the user as expected";
  // The list points into the descriptor, so this frees both and must come after the loop.
  LocalFree(descriptor);
  return result;
}

bool OpenFolderToOthers(const std::filesystem::path& folder) {
  std::vector<unsigned char> user = CurrentUserSid();
  std::vector<unsigned char> everyone(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(everyone.size());
  // On input size is the room in the buffer, the largest any SID can need.
  if (user.empty() || !CreateWellKnownSid(WinWorldSid, nullptr, everyone.data(), &size)) return false;
  EXPLICIT_ACCESSW entries[2]{};
  const struct {
    std::vector<unsigned char>& sid;
    DWORD permissions;
  } grants[] = {{user, GENERIC_ALL}, {everyone, GENERIC_READ | GENERIC_EXECUTE}};
  for (int i = 0; i < 2; ++i) {
    entries[i].grfAccessPermissions = grants[i].permissions;
    // With no old list passed to SetEntriesInAclW, these two entries make up the whole new one.
    entries[i].grfAccessMode = SET_ACCESS;
    entries[i].grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entries[i].Trustee.ptstrName = reinterpret_cast<LPWSTR>(grants[i].sid.data());
  }
  PACL list = nullptr;
  if (SetEntriesInAclW(2, entries, nullptr, &list) != ERROR_SUCCESS) return false;
  std::wstring name = folder.wstring();
  // The protected flag keeps entries of the folder above from being added, so the list is just the
  // two grants.
  const DWORD result = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, list, nullptr);
  LocalFree(list);
  return result == ERROR_SUCCESS;
}

}  // namespace pelgrane::testing
