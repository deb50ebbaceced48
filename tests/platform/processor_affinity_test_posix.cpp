/*
 * Checks that binding the process reaches a thread already running, a thread started afterwards
 * and the calling thread. The early thread is held on a condition variable until the binding is
 * done, then reads its own mask; join makes its plain result variables readable here.
 */
#include "platform/processor_affinity.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pelgrane::platform {
namespace {

// Process id 0 means the calling thread alone, so each thread has to call this for itself.
cpu_set_t CurrentMask() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  sched_getaffinity(0, sizeof mask, &mask);
  return mask;
}

TEST(ProcessorAffinityTest, BindsThreadsThatAlreadyRunAndThreadsStartedLater) {
  const cpu_set_t before = CurrentMask();
  const std::optional<int> first = FirstAllowedProcessor();
  ASSERT_TRUE(first.has_value());

  // A thread started before the binding must be bound as well.
  std::mutex mutex;
  std::condition_variable changed;
  bool bound = false;
  int earlyCount = 0;
  bool earlyHasFirst = false;
  std::thread early([&] {
    std::unique_lock lock(mutex);
    // The predicate covers a notification sent before this thread begins to wait.
    changed.wait(lock, [&] { return bound; });
    const cpu_set_t mask = CurrentMask();
    earlyCount = CPU_COUNT(&mask);
    earlyHasFirst = CPU_ISSET(*first, &mask);
  });

  EXPECT_EQ(BindProcessToFirstProcessor(), first);
  {
    std::lock_guard lock(mutex);
    bound = true;
  }
  changed.notify_all();
  early.join();
  EXPECT_EQ(earlyCount, 1);
  EXPECT_TRUE(earlyHasFirst);

  int lateCount = 0;
  std::thread late([&] {
    const cpu_set_t mask = CurrentMask();
    lateCount = CPU_COUNT(&mask);
  });
  late.join();
  EXPECT_EQ(lateCount, 1);
  const cpu_set_t mine = CurrentMask();
  EXPECT_TRUE(CPU_ISSET(*first, &mine));

  // Restores this thread only, which is enough: the other two have ended, and new threads inherit
  // their creator's mask.
  sched_setaffinity(0, sizeof before, &before);  // other tests in this program run unbound
}

}  // namespace
}  // namespace pelgrane::platform
