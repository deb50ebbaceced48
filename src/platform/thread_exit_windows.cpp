#include "platform/thread_exit.h"

#include <windows.h>

#include <vector>

namespace pelgrane::platform {
namespace {

using Releases = std::vector<std::pair<void (*)(void*), void*>>;

// Fiber-local storage calls its callback with the slot's value as the thread ends, without
// going through MinGW's emulated thread_local storage.
void WINAPI RunReleases(void* data) {
  auto* releases = static_cast<Releases*>(data);
  if (releases == nullptr) return;
  while (!releases->empty()) {
    const auto [release, value] = releases->back();
    releases->pop_back();
    release(value);
  }
  delete releases;
}

DWORD ReleasesIndex() {
  static const DWORD index = FlsAlloc(RunReleases);
  return index;
}

}  // namespace

void AtThreadExit(void (*release)(void*), void* value) {
  const DWORD index = ReleasesIndex();
  if (index == FLS_OUT_OF_INDEXES) return;  // the object then lives as long as the process
  auto* releases = static_cast<Releases*>(FlsGetValue(index));
  if (releases == nullptr) {
    releases = new Releases();
    FlsSetValue(index, releases);
  }
  releases->emplace_back(release, value);
}

}  // namespace pelgrane::platform
