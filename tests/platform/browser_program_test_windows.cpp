// FindChromiumBrowser on Windows: the App Paths keys of Edge, then Chrome (the user's before the
// machine's), then the usual install folders, and only a program that is there. The keys are
// written into the registry for the test and removed after; the install folders are found
// through environment variables pointed at a temporary folder.
#include "platform/browser_program.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace pelgrane::platform {
namespace {

namespace fs = std::filesystem;

// Ends in a backslash so that KeyName can append the program's name directly. It names no root, so
// it serves the user's and the machine's keys alike.
const wchar_t* const kAppPaths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

std::wstring KeyName(const wchar_t* program) { return std::wstring(kAppPaths) + program; }

bool KeyExists(HKEY root, const wchar_t* program) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, KeyName(program).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// An App Paths key for the length of a test.
class Registration {
 public:
  // Writes the key's default value, the one without a name. made_ ends true only when both the
  // creation and the write succeed, so check made() before relying on the key.
  Registration(HKEY root, const wchar_t* program, const std::wstring& value, DWORD type)
      : root_(root), name_(KeyName(program)) {
    HKEY key = nullptr;
    made_ = RegCreateKeyExW(root_, name_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS;
    if (!made_) return;
    // The size is in bytes and counts the closing null: a value of 5 characters gives (5 + 1) * 2
    // = 12, wchar_t being 2 bytes on Windows.
    made_ = RegSetValueExW(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  // Deletes the key by name, and RegCreateKeyExW also opens a key that already exists, so this
  // type may be used only for names that were absent before. Otherwise a browser's real
  // registration would be lost; the checks at the start of the test keep to that rule.
  ~Registration() { RegDeleteKeyW(root_, name_.c_str()); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  bool made() const { return made_; }

 private:
  HKEY root_;
  std::wstring name_;
  bool made_ = false;
};

// An environment variable set for the length of a test, then put back.
class Variable {
 public:
  Variable(const wchar_t* name, const std::wstring& value) : name_(name) {
    // With no buffer the call returns the length including the closing null, and 0 for a variable
    // that is not set. The second call returns the length without the null, so for the value abc
    // the sizes are 4, then 3.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size > 0) {
      std::wstring earlier(size, L'\0');
      earlier.resize(GetEnvironmentVariableW(name, earlier.data(), size));
      earlier_ = earlier;
    }
    SetEnvironmentVariableW(name, value.c_str());
  }
  // A null value removes the variable, so one that was not set before is unset again rather than
  // left empty.
  ~Variable() { SetEnvironmentVariableW(name_.c_str(), earlier_ ? earlier_->c_str() : nullptr); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> earlier_;
};

struct Key {
  HKEY root;
  const wchar_t* program;
  const wchar_t* value;  // {T} is the test's folder
  DWORD type = REG_SZ;
};

// Replaces every {T}, so the folder's own path must not contain that mark or the loop would not
// end. Names between percent signs are left as they are for FindChromiumBrowser to expand.
std::wstring Expand(std::wstring text, const fs::path& root) {
  for (std::size_t at; (at = text.find(L"{T}")) != std::wstring::npos;) text.replace(at, 3, root.wstring());
  return text;
}

TEST(BrowserProgramTest, RegisteredProgramsThenInstallFolders) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const wchar_t* program : {L"msedge.exe", L"chrome.exe"}) {
      if (KeyExists(root, program)) GTEST_SKIP() << "a browser is registered on this machine; its keys stay";
    }
  }
  {
    // The block ends the probe's life, and with it the key, before the first case runs.
    Registration probe(HKEY_LOCAL_MACHINE, L"msedge.exe", L"probe", REG_SZ);
    if (!probe.made()) GTEST_SKIP() << "the machine's keys cannot be written here";
  }
  // Rows with several candidates fix the order: Edge in the machine's keys wins over Chrome in the
  // user's, so the program counts before the root, and a registered Chrome wins over an Edge that
  // is only installed.
  const struct {
    const char* name;
    std::vector<Key> keys;
    std::vector<const wchar_t*> files;  // below {T}; programs and their install folders
    const wchar_t* expected;            // below {T}, or empty for none
  } cases[] = {
      {"the user's Edge",
       {{HKEY_CURRENT_USER, L"msedge.exe", L"{T}\\user edge\\msedge.exe"}},
       {L"user edge\\msedge.exe"},
       L"user edge\\msedge.exe"},
      {"quoted, with a variable to expand",
       {{HKEY_CURRENT_USER, L"msedge.exe", L"\"%PELGRANE_BROWSER_TEST%\\user edge\\msedge.exe\"", REG_EXPAND_SZ}},
       {L"user edge\\msedge.exe"},
       L"user edge\\msedge.exe"},
      {"a variable in a plain string",
       {{HKEY_CURRENT_USER, L"chrome.exe", L"%PELGRANE_BROWSER_TEST%\\chrome\\chrome.exe"}},
       {L"chrome\\chrome.exe"},
       L"chrome\\chrome.exe"},
      {"the user's before the machine's",
       {{HKEY_LOCAL_MACHINE, L"msedge.exe", L"{T}\\machine\\msedge.exe"},
        {HKEY_CURRENT_USER, L"msedge.exe", L"{T}\\user edge\\msedge.exe"}},
       {L"machine\\msedge.exe", L"user edge\\msedge.exe"},
       L"user edge\\msedge.exe"},
      {"the machine's Edge before the user's Chrome",
       {{HKEY_CURRENT_USER, L"chrome.exe", L"{T}\\chrome\\chrome.exe"},
        {HKEY_LOCAL_MACHINE, L"msedge.exe", L"{T}\\machine\\msedge.exe"}},
       {L"chrome\\chrome.exe", L"machine\\msedge.exe"},
       L"machine\\msedge.exe"},
      {"a registered program that is not there",
       {{HKEY_CURRENT_USER, L"msedge.exe", L"{T}\\gone\\msedge.exe"},
        {HKEY_LOCAL_MACHINE, L"chrome.exe", L"{T}\\chrome\\chrome.exe"}},
       {L"chrome\\chrome.exe"},
       L"chrome\\chrome.exe"},
      {"a registered folder, not a program",
       {{HKEY_CURRENT_USER, L"msedge.exe", L"{T}\\user edge"}},
       {L"user edge\\msedge.exe"},
       L""},
      {"registered before installed",
       {{HKEY_CURRENT_USER, L"chrome.exe", L"{T}\\chrome\\chrome.exe"}},
       {L"chrome\\chrome.exe", L"pf\\Microsoft\\Edge\\Application\\msedge.exe"},
       L"chrome\\chrome.exe"},
      {"Chrome in the user's folder",
       {},
       {L"local\\Google\\Chrome\\Application\\chrome.exe"},
       L"local\\Google\\Chrome\\Application\\chrome.exe"},
      {"Edge's folder before Chrome's",
       {},
       {L"local\\Google\\Chrome\\Application\\chrome.exe", L"pf86\\Microsoft\\Edge\\Application\\msedge.exe"},
       L"pf86\\Microsoft\\Edge\\Application\\msedge.exe"},
      {"Chrome for all users",
       {},
       {L"pf\\Google\\Chrome\\Application\\chrome.exe"},
       L"pf\\Google\\Chrome\\Application\\chrome.exe"},
      {"Chromium", {}, {L"local\\Chromium\\Application\\chrome.exe"}, L"local\\Chromium\\Application\\chrome.exe"},
      {"none", {}, {L"local\\Mozilla Firefox\\firefox.exe"}, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Locals go in reverse order at the end of each round, the keys first and then the variables,
    // so no case sees the registrations of an earlier one.
    testing::TempFolder temp;
    const fs::path root = temp.path();
    const Variable test(L"PELGRANE_BROWSER_TEST", root.wstring());
    // Pointing these below root keeps browsers in the machine's own install folders out of the
    // search; otherwise the last case, which expects none, could find one.
    const Variable programFiles(L"ProgramFiles", (root / "pf").wstring());
    const Variable programFiles86(L"ProgramFiles(x86)", (root / "pf86").wstring());
    const Variable local(L"LOCALAPPDATA", (root / "local").wstring());
    for (const wchar_t* file : c.files) {
      fs::create_directories((root / file).parent_path());
      std::ofstream(root / file) << "MZ";
    }
    // Registration can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<Registration>> keys;
    for (const Key& key : c.keys) {
      keys.push_back(std::make_unique<Registration>(key.root, key.program, Expand(key.value, root), key.type));
      ASSERT_TRUE(keys.back()->made());
    }
    // Joining root with an empty name would give the folder with a trailing separator, not the
    // empty path that means no browser, so that case is chosen apart.
    const fs::path expected = *c.expected == L'\0' ? fs::path() : root / c.expected;
    EXPECT_EQ(FindChromiumBrowser(), expected);
  }
}

}  // namespace
}  // namespace pelgrane::platform
