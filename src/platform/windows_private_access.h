#pragma once
// The access list of what must stay private to the user (Windows' side only): the current user,
// SYSTEM and the Administrators group with full access, protected from whatever the folder
// above passes down, and the current user as owner, since the owner is what a reader compares
// the entries with.
#include <windows.h>

#include <memory>
#include <string>

namespace pelgrane::platform {

class PrivateAccess {
 public:
  // `inherited`: folders and files made inside take the same entries (for a folder).
  explicit PrivateAccess(bool inherited);
  ~PrivateAccess();
  PrivateAccess(const PrivateAccess&) = delete;
  PrivateAccess& operator=(const PrivateAccess&) = delete;

  // Why the list could not be made (system text); empty when it is ready.
  const std::string& Reason() const;
  PSID Owner() const;
  PACL List() const;
  // For creating a file or folder that is private from its first moment.
  SECURITY_ATTRIBUTES* Attributes();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelgrane::platform
