#include "platform/processor_affinity.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

namespace pelgrane::platform {
namespace {

DWORD_PTR ProcessMask() {
  DWORD_PTR process = 0, system = 0;
  GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
  return process;
}

// Windows binds the process as a whole: threads that run already and threads started later
// are all held to the one processor.
TEST(ProcessorAffinityTest, BindsThreadsThatAlreadyRunAndThreadsStartedLater) {
  const DWORD_PTR before = ProcessMask();
  const std::optional<int> first = FirstAllowedProcessor();
  ASSERT_TRUE(first.has_value());
  EXPECT_NE(before & (DWORD_PTR{1} << *first), 0u);

  EXPECT_EQ(BindProcessToFirstProcessor(), first);
  EXPECT_EQ(ProcessMask(), DWORD_PTR{1} << *first);
  DWORD_PTR seenByLater = 0;
  std::thread late([&] { seenByLater = ProcessMask(); });
  late.join();
  EXPECT_EQ(seenByLater, DWORD_PTR{1} << *first);

  SetProcessAffinityMask(GetCurrentProcess(), before);  // other tests in this program run unbound
}

}  // namespace
}  // namespace pelgrane::platform
