#include "platform/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pelgrane::platform {
namespace {

// Sets PELGRANE_HOME for one test and puts the earlier value back.
class HomeVariable {
 public:
  HomeVariable() {
    if (const wchar_t* value = _wgetenv(L"PELGRANE_HOME")) earlier_ = value;
  }
  ~HomeVariable() { Set(earlier_.value_or(L"")); }
  static void Set(const std::wstring& value) { _wputenv_s(L"PELGRANE_HOME", value.c_str()); }

 private:
  std::optional<std::wstring> earlier_;
};

// Windows keeps the program's files beside the executable; PELGRANE_HOME, a Chinese folder name
// included, reaches the program as UTF-16 and wins.
TEST(ProgramFolder, IsTheHomeVariableElseTheExecutablesFolder) {
  HomeVariable home;
  const std::wstring chosen = L"C:\\店铺资料\\Pelgrane";
  HomeVariable::Set(chosen);
  EXPECT_EQ(ProgramFolder(), std::filesystem::path(chosen));

  HomeVariable::Set(L"");
  const std::filesystem::path folder = ProgramFolder();
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_TRUE(std::filesystem::exists(folder / "platform_tests.exe")) << folder;
}

}  // namespace
}  // namespace pelgrane::platform
