// Per-thread objects with a destructor: each thread has its own, and the thread's end destroys
// them (later ones first), on Windows too, where thread_local destructors cannot be trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_exit.h"

namespace pelgrane::platform {
namespace {

std::mutex gMutex;
std::vector<std::string> gEnded;

struct Noted {
  std::string name;  // long enough to live on the heap
  ~Noted() {
    if (name.empty()) return;
    std::lock_guard<std::mutex> lock(gMutex);
    gEnded.push_back(name);
  }
};
struct FirstSlot {
  Noted noted;
};
struct SecondSlot {
  Noted noted;
};

TEST(ThreadExit, EachThreadOwnsItsObjectsAndItsEndDestroysThemLastMadeFirst) {
  gEnded.clear();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([i] {
      const std::string tag = "thread " + std::to_string(i) + " with a name too long for the small buffer";
      ThreadOwned<FirstSlot>().noted.name = tag + " first";
      ThreadOwned<SecondSlot>().noted.name = tag + " second";
      // The same object on every call within the thread.
      EXPECT_EQ(ThreadOwned<FirstSlot>().noted.name, tag + " first");
      EXPECT_EQ(&ThreadOwned<SecondSlot>(), &ThreadOwned<SecondSlot>());
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::lock_guard<std::mutex> lock(gMutex);
  ASSERT_EQ(gEnded.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    const std::string tag = "thread " + std::to_string(i) + " with a name too long for the small buffer";
    const auto second = std::find(gEnded.begin(), gEnded.end(), tag + " second");
    const auto first = std::find(gEnded.begin(), gEnded.end(), tag + " first");
    ASSERT_NE(first, gEnded.end()) << tag;
    ASSERT_NE(second, gEnded.end()) << tag;
    EXPECT_LT(second, first) << "made later, destroyed first";
  }
  EXPECT_TRUE(ThreadOwned<FirstSlot>().noted.name.empty()) << "this thread's own, untouched by the others";
}

// An object whose destructor makes another thread's object (a log flushed as the thread ends,
// say): the one made while the thread ends is destroyed too, not leaked.
struct LateSlot {
  Noted noted;
};
struct MakesLateSlot {
  std::string tag;
  ~MakesLateSlot() {
    if (!tag.empty()) ThreadOwned<LateSlot>().noted.name = tag + " made while ending";
  }
};

TEST(ThreadExit, AnObjectMadeWhileTheThreadEndsIsDestroyedToo) {
  gEnded.clear();
  const std::string tag = "a thread whose end makes one more object, named at length";
  std::thread([&tag] { ThreadOwned<MakesLateSlot>().tag = tag; }).join();
  std::lock_guard<std::mutex> lock(gMutex);
  EXPECT_EQ(gEnded, std::vector<std::string>{tag + " made while ending"});
}

}  // namespace
}  // namespace pelgrane::platform
