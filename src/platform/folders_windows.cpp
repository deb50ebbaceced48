/*
 * Asks Windows for the executable's path and the desktop, and lets an environment variable
 * override the program folder.
 */
#include "platform/folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace pelgrane::platform {

std::filesystem::path ExecutableFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) return std::filesystem::current_path();
    // A result as long as the buffer means the name was cut off, so the buffer doubles, from 260
    // to 520 and so on.
    if (size < name.size()) {
      name.resize(size);
      break;
    }
    name.resize(name.size() * 2);
  }
  return std::filesystem::path(name).parent_path();
}

std::filesystem::path ProgramFolder() {
  // A variable that is set but empty counts as unset.
  if (const wchar_t* home = _wgetenv(L"PELGRANE_HOME"); home != nullptr && *home != L'\0') {
    return std::filesystem::path(home);
  }
  return ExecutableFolder();
}

std::filesystem::path DesktopFolder() {
  PWSTR folder = nullptr;
  std::filesystem::path desktop;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &folder))) desktop = folder;
  // Needed after a failure too, and harmless for null; `desktop` then stays empty.
  CoTaskMemFree(folder);
  return desktop;
}

}  // namespace pelgrane::platform
