#include "platform/thread_exit.h"

#include <vector>

namespace pelgrane::platform {
namespace {

struct Releases {
  std::vector<std::pair<void (*)(void*), void*>> list;
  ~Releases() {
    while (!list.empty()) {
      const auto [release, value] = list.back();
      list.pop_back();
      release(value);
    }
  }
};

thread_local Releases tReleases;  // glibc runs thread_local destructors before freeing the storage

}  // namespace

void AtThreadExit(void (*release)(void*), void* value) { tReleases.list.emplace_back(release, value); }

}  // namespace pelgrane::platform
