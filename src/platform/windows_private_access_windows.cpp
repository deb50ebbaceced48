/*
 * Builds the access list in one constructor: three SIDs, then the list of entries, then a security
 * descriptor and the attributes that point to it. The first step that fails leaves its system text
 * as the reason and ends the work, so Reason() must be found empty before the other accessors are
 * used. The pointers they return lead into the object's own state and are good only while it
 * lives.
 */
#include "platform/windows_private_access.h"

#include <aclapi.h>

#include <vector>

#include "platform/windows_error_text.h"

namespace pelgrane::platform {

struct PrivateAccess::State {
  // The descriptor holds plain pointers to this buffer and to `list`, and the attributes point to
  // the descriptor, so none of them may be resized, moved or freed while it is in use.
  std::vector<unsigned char> user;
  std::vector<unsigned char> system;
  std::vector<unsigned char> administrators;
  PACL list = nullptr;
  SECURITY_DESCRIPTOR descriptor{};
  SECURITY_ATTRIBUTES attributes{};
  std::string reason;
};

namespace {

// The user this process runs as; empty when it cannot be read (`error` says why).
std::vector<unsigned char> CurrentUserSid(DWORD& error) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    error = GetLastError();
    return {};
  }
  DWORD size = 0;
  // This call is expected to fail; it is made for the size it reports.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  // Read before CloseHandle, which may set another error.
  if (!read) error = GetLastError();
  CloseHandle(token);
  if (!read) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  // The SID lies inside `buffer`, which ends with this function, so its bytes are copied out.
  std::vector<unsigned char> copy(GetLengthSid(sid));
  CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

std::vector<unsigned char> WellKnownSid(WELL_KNOWN_SID_TYPE type, DWORD& error) {
  std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
  // Goes in as the room available and comes back as the SID's real length.
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) {
    error = GetLastError();
    return {};
  }
  sid.resize(size);
  return sid;
}

// The entry keeps only a pointer to the SID's bytes, passed through the name field as
// TRUSTEE_IS_SID requires, so `sid` must outlive it.
EXPLICIT_ACCESSW FullAccess(std::vector<unsigned char>& sid, TRUSTEE_TYPE type, bool inherited) {
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = inherited ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = type;
  access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid.data());
  return access;
}

}  // namespace

PrivateAccess::PrivateAccess(bool inherited) : state_(std::make_unique<State>()) {
  State& s = *state_;
  DWORD error = ERROR_SUCCESS;
  s.user = CurrentUserSid(error);
  // Each SID is made only if the one before succeeded. An empty last one therefore stands for a
  // failure at any of the three, and `error` is still that failure's code.
  if (!s.user.empty()) s.system = WellKnownSid(WinLocalSystemSid, error);
  if (!s.system.empty()) s.administrators = WellKnownSid(WinBuiltinAdministratorsSid, error);
  if (s.administrators.empty()) {
    s.reason = WindowsErrorText(error);
    return;
  }
  EXPLICIT_ACCESSW entries[] = {FullAccess(s.user, TRUSTEE_IS_USER, inherited),
                                FullAccess(s.system, TRUSTEE_IS_WELL_KNOWN_GROUP, inherited),
                                FullAccess(s.administrators, TRUSTEE_IS_WELL_KNOWN_GROUP, inherited)};
  error = SetEntriesInAclW(3, entries, nullptr, &s.list);
  if (error != ERROR_SUCCESS) {
    s.list = nullptr;
    s.reason = WindowsErrorText(error);
    return;
  }
  // A failure here leaves `list` set although the object is not ready, so a list that is not null
  // proves nothing; the destructor still frees it.
  if (!InitializeSecurityDescriptor(&s.descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorOwner(&s.descriptor, s.user.data(), FALSE) ||
      !SetSecurityDescriptorDacl(&s.descriptor, TRUE, s.list, FALSE) ||
      !SetSecurityDescriptorControl(&s.descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    s.reason = WindowsErrorText(GetLastError());
    return;
  }
  s.attributes.nLength = sizeof s.attributes;
  s.attributes.lpSecurityDescriptor = &s.descriptor;
  s.attributes.bInheritHandle = FALSE;
}

PrivateAccess::~PrivateAccess() {
  // SetEntriesInAclW allocated the list, and the descriptor only refers to it.
  if (state_->list != nullptr) LocalFree(state_->list);
}

const std::string& PrivateAccess::Reason() const { return state_->reason; }

PSID PrivateAccess::Owner() const { return const_cast<unsigned char*>(state_->user.data()); }

PACL PrivateAccess::List() const { return state_->list; }

SECURITY_ATTRIBUTES* PrivateAccess::Attributes() { return &state_->attributes; }

}  // namespace pelgrane::platform
