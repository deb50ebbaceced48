// LaunchedProgram: the arguments reach the program as given, with no shell in between, and the
// program can be watched and ended. The launched program is this test program again, running
// one of the disabled tests below.
#include "platform/launched_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"

namespace pelgrane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Between the test framework's own arguments and the child's: the file it writes, then the
// arguments under test.
constexpr const char* kOutputFollows = "--pelgrane-output-file";

// The child's own arguments as UTF-8 (Windows: from the UTF-16 command line), from the output
// file on.
std::vector<std::string> ChildArguments() {
  std::vector<std::string> given = ::testing::internal::GetArgvs();
  std::vector<char*> argv;
  for (std::string& argument : given) argv.push_back(argument.data());
  const std::vector<std::string> all = Utf8Arguments(static_cast<int>(argv.size()), argv.data());
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (*it == kOutputFollows) return {std::next(it), all.end()};
  }
  return {};
}

// Runs in the child only: writes each argument after the output file's name, NUL-terminated.
TEST(LaunchedProgramChild, DISABLED_WritesItsArguments) {
  const std::vector<std::string> arguments = ChildArguments();
  ASSERT_FALSE(arguments.empty());
  std::ofstream out(PathFromUtf8(arguments[0]), std::ios::binary);
  for (std::size_t i = 1; i < arguments.size(); ++i) out << arguments[i] << '\0';
}

// Runs in the child only: adds a byte to the output file every few milliseconds until it is
// ended (or two minutes have passed, so that a lost child does not stay).
TEST(LaunchedProgramChild, DISABLED_BeatsUntilEnded) {
  const std::vector<std::string> arguments = ChildArguments();
  ASSERT_FALSE(arguments.empty());
  std::ofstream out(PathFromUtf8(arguments[0]), std::ios::binary);
  const auto end = std::chrono::steady_clock::now() + 2min;
  while (std::chrono::steady_clock::now() < end) {
    out << '.' << std::flush;
    std::this_thread::sleep_for(20ms);
  }
}

std::vector<std::string> ChildCall(const std::string& test, const fs::path& output) {
  return {"--gtest_also_run_disabled_tests", "--gtest_filter=LaunchedProgramChild." + test, kOutputFollows,
          Utf8FromPath(output)};
}

std::uintmax_t SizeOf(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  return error ? 0 : size;
}

// Waits (a program start under Wine takes seconds) until the beating child has written.
bool BeatsArrive(const fs::path& output) {
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (SizeOf(output) == 0) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(LaunchedProgramTest, ArgumentsArriveAsGivenAndNoShellRunsThem) {
  pelgrane::testing::TempFolder folder;
  const fs::path output = folder.path() / "arguments";
  // A shell taking any of these for a command would make this file.
  const std::string pwned = Utf8FromPath(folder.path() / "pwned");
  const std::vector<std::string> cases = {
      "a b",
      "\"q\"",
      "x\\",
      "x\\\\",
      "\\\"a\\\\\"",
      "",
      "  ",
      "$(touch " + pwned + ")",
      "`touch " + pwned + "`",
      ";&|",
      "; touch " + pwned,
      "& echo x > " + pwned,
      "| echo x > " + pwned,
      "%PATH%",
      "$HOME",
      "*",
      "^&<>",
      "\xe6\x95\xb0\xe6\x8d\xae \xe5\x8c\x85",  // 数据 包: UTF-8 to the end
  };
  std::vector<std::string> arguments = ChildCall("DISABLED_WritesItsArguments", output);
  arguments.insert(arguments.end(), cases.begin(), cases.end());
  LaunchedProgram program(PELGRANE_PLATFORM_TESTS, arguments);
  ASSERT_TRUE(program.Started()) << program.Reason();
  EXPECT_TRUE(program.Reason().empty());
  ASSERT_TRUE(program.WaitForEnd(120s));
  EXPECT_FALSE(program.Running());

  const std::string written = pelgrane::testing::ReadFile(output);
  std::vector<std::string> received;
  for (std::size_t start = 0; start < written.size();) {
    const std::size_t end = written.find('\0', start);
    if (end == std::string::npos) break;
    received.push_back(written.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(received, cases);
  EXPECT_FALSE(fs::exists(folder.path() / "pwned"));
}

TEST(LaunchedProgramTest, AMissingProgramIsNotStartedAndSaysWhy) {
  pelgrane::testing::TempFolder folder;
  LaunchedProgram program(folder.path() / "no such program", {"--version"});
  EXPECT_FALSE(program.Started());
  EXPECT_FALSE(program.Reason().empty());
  EXPECT_FALSE(program.Running());
}

TEST(LaunchedProgramTest, RunsUntilTerminated) {
  pelgrane::testing::TempFolder folder;
  const fs::path output = folder.path() / "beats";
  LaunchedProgram program(PELGRANE_PLATFORM_TESTS, ChildCall("DISABLED_BeatsUntilEnded", output));
  ASSERT_TRUE(program.Started()) << program.Reason();
  ASSERT_TRUE(BeatsArrive(output));
  EXPECT_TRUE(program.Running());
  EXPECT_FALSE(program.WaitForEnd(100ms));
  EXPECT_TRUE(program.Running());

  program.Terminate();
  EXPECT_TRUE(program.WaitForEnd(30s));
  EXPECT_FALSE(program.Running());
  const std::uintmax_t ended = SizeOf(output);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(SizeOf(output), ended) << "the program still writes after its end";
}

TEST(LaunchedProgramTest, LeavingTheScopeEndsTheProgram) {
  pelgrane::testing::TempFolder folder;
  const fs::path output = folder.path() / "beats";
  {
    LaunchedProgram program(PELGRANE_PLATFORM_TESTS, ChildCall("DISABLED_BeatsUntilEnded", output));
    ASSERT_TRUE(program.Started()) << program.Reason();
    ASSERT_TRUE(BeatsArrive(output));
  }
  const std::uintmax_t ended = SizeOf(output);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(SizeOf(output), ended) << "the program still writes after its end";
}

}  // namespace
}  // namespace pelgrane::platform
