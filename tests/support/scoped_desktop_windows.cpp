/*
 * Moves the desktop by rewriting the current user's registry value. The constructor saves the
 * earlier text first, and the first Restore writes it back or, if there was none, deletes the
 * value.
 */
#include "support/scoped_desktop.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

namespace pelgrane::testing {
namespace {

// Where Windows keeps the user's known folder paths; SHGetKnownFolderPath reads the desktop's
// from here. (SHSetKnownFolderPath would do the same, but Wine lacks it.)
constexpr const wchar_t* kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

}  // namespace

ScopedDesktop::ScopedDesktop(const std::filesystem::path& home) : desktop_(home / "Desktop") {
  DWORD size = 0;
  // This first call only asks for the size in bytes. RRF_NOEXPAND keeps variables such as
  // %USERPROFILE% as written, so that Restore puts back the unexpanded text.
  if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                   nullptr, nullptr, &size) == ERROR_SUCCESS) {
    // Bytes become characters: a size of 20 gives 10, plus one spare zero.
    std::vector<wchar_t> value(size / sizeof(wchar_t) + 1);
    if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     nullptr, value.data(), &size) == ERROR_SUCCESS) {
      earlierWide_ = value.data();
    }
  }
  // Created first, since SHGetKnownFolderPath by default fails for a folder that does not exist.
  std::filesystem::create_directories(desktop_);
  const std::wstring folder = desktop_.wstring();
  // The length is in bytes and includes the terminating null.
  if (RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop", REG_EXPAND_SZ, folder.c_str(),
                      static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot move the desktop folder for the test");
  }
  active_ = true;
}

void ScopedDesktop::Restore() {
  if (!active_) return;
  active_ = false;
  if (earlierWide_) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop", REG_EXPAND_SZ, earlierWide_->c_str(),
                    static_cast<DWORD>((earlierWide_->size() + 1) * sizeof(wchar_t)));
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop");
  }
}

}  // namespace pelgrane::testing
