/*
 * Finds an installed browser by asking the registry first and trying fixed install folders only
 * when no key leads to an existing file. Text from the registry passes through RegisteredProgram,
 * which expands and unquotes it, and IsFile then checks it, since a key can outlive its program.
 * The folder paths go through the same check.
 */
#include "platform/browser_program.h"

#include <windows.h>

#include <string>

namespace pelgrane::platform {

namespace {

// Environment variables in `text` expanded (%ProgramFiles% and the like); `text` itself when
// that fails.
std::wstring Expanded(const std::wstring& text) {
  // Called without a buffer, this returns the needed size in characters, the terminating NUL
  // included.
  const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::wstring expanded(size, L'\0');
  const DWORD written = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size);
  // A result above `size` means the text grew between the two calls and the buffer was not filled.
  if (written == 0 || written > size) return text;
  expanded.resize(written - 1);  // the terminating NUL
  return expanded;
}

bool IsFile(const std::filesystem::path& candidate) {
  std::error_code error;
  // A relative path would depend on the current folder, so it is refused.
  return !candidate.empty() && candidate.is_absolute() && std::filesystem::is_regular_file(candidate, error);
}

// The program an "App Paths" key names in its default value: installers write it quoted or not,
// as REG_SZ or REG_EXPAND_SZ, with environment variables in either.
std::filesystem::path RegisteredProgram(HKEY root, REGSAM view, const wchar_t* name) {
  const std::wstring key = std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + name;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) return {};
  // RRF_NOEXPAND leaves expansion to Expanded, which treats REG_SZ and REG_EXPAND_SZ alike.
  constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  DWORD bytes = 0;
  std::wstring value;
  if (RegGetValueW(opened, nullptr, nullptr, kFlags, nullptr, nullptr, &bytes) == ERROR_SUCCESS && bytes > 0) {
    value.resize(bytes / sizeof(wchar_t) + 1);
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(opened, nullptr, nullptr, kFlags, nullptr, value.data(), &bytes) != ERROR_SUCCESS) bytes = 0;
    // Cuts the spare characters and the NUL; after a failed read `bytes` is 0 and the value
    // becomes empty.
    value.resize(wcsnlen(value.c_str(), bytes / sizeof(wchar_t)));
  }
  RegCloseKey(opened);
  std::wstring program = Expanded(value);
  const std::size_t first = program.find_first_not_of(L" \t");
  // A missing key value, an empty one and one of blanks only all end here.
  if (first == std::wstring::npos) return {};
  program.erase(0, first);
  if (program.front() == L'"') {
    const std::size_t closing = program.find(L'"', 1);
    // Keeps what stands between the quotes and drops anything after them: for "C:\b.exe" in quotes
    // `closing` is 9, so 8 characters are taken from index 1. Without a closing quote the rest is
    // kept.
    program = program.substr(1, closing == std::wstring::npos ? std::wstring::npos : closing - 1);
  } else {
    program.erase(program.find_last_not_of(L" \t") + 1);
  }
  return program;
}

std::filesystem::path EnvironmentFolder(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD written = GetEnvironmentVariableW(name, value.data(), size);
  // On success the count leaves out the NUL and is below `size`; a count that is not means the
  // variable grew meanwhile.
  if (written == 0 || written >= size) return {};
  value.resize(written);
  return value;
}

}  // namespace

std::filesystem::path FindChromiumBrowser() {
  // The machine's keys are looked up in both registry views: a 32-bit installer writes to the
  // 32-bit one, which a 64-bit program does not see by default.
  const struct {
    HKEY root;
    REGSAM view;
  } places[] = {{HKEY_CURRENT_USER, 0}, {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY}, {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}};
  // Edge is tried in all three places before Chrome, so a machine-wide Edge wins over the user's
  // own Chrome.
  for (const wchar_t* name : {L"msedge.exe", L"chrome.exe"}) {
    for (const auto& place : places) {
      const std::filesystem::path program = RegisteredProgram(place.root, place.view, name);
      if (IsFile(program)) return program;
    }
  }
  const struct {
    const wchar_t* variable;
    const wchar_t* program;
  } folders[] = {
      {L"ProgramFiles(x86)", L"Microsoft\\Edge\\Application\\msedge.exe"},
      {L"ProgramFiles", L"Microsoft\\Edge\\Application\\msedge.exe"},
      {L"LOCALAPPDATA", L"Google\\Chrome\\Application\\chrome.exe"},
      {L"ProgramFiles", L"Google\\Chrome\\Application\\chrome.exe"},
      {L"ProgramFiles(x86)", L"Google\\Chrome\\Application\\chrome.exe"},
      {L"LOCALAPPDATA", L"Chromium\\Application\\chrome.exe"},
  };
  for (const auto& folder : folders) {
    const std::filesystem::path base = EnvironmentFolder(folder.variable);
    // An unset variable, such as ProgramFiles(x86) on 32-bit Windows, just skips its row.
    if (base.empty()) continue;
    const std::filesystem::path program = base / folder.program;
    if (IsFile(program)) return program;
  }
  return {};
}

}  // namespace pelgrane::platform
