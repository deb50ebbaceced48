#pragma once
// The user's desktop moved to `<home>/Desktop` while the object lives, so that a test sees where
// default packages go without touching the real desktop. POSIX: HOME is `home` and
// XDG_CONFIG_HOME unset (no user-dirs.dirs, so the desktop is $HOME/Desktop); Windows: the
// user's shell folder entry for the desktop (what FOLDERID_Desktop reads) points there, and
// back afterwards.
#include <filesystem>
#include <optional>
#include <string>

namespace pelgrane::testing {

class ScopedDesktop {
 public:
  explicit ScopedDesktop(const std::filesystem::path& home);
  ~ScopedDesktop() { Restore(); }
  ScopedDesktop(const ScopedDesktop&) = delete;
  ScopedDesktop& operator=(const ScopedDesktop&) = delete;

  const std::filesystem::path& Desktop() const { return desktop_; }
  // Puts the earlier desktop back now (the destructor does nothing more then).
  void Restore();

 private:
  std::filesystem::path desktop_;
  bool active_ = false;
  std::optional<std::wstring> earlierWide_;                 // Windows: the known folder's earlier path
  std::optional<std::string> earlierHome_, earlierConfig_;  // POSIX: the earlier variables
};

}  // namespace pelgrane::testing
