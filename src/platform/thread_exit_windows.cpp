#include "platform/thread_exit.h"

#include <windows.h>

#include <vector>

namespace pelgrane::platform {
namespace {

using Releases = std::vector<std::pair<void (*)(void*), void*>>;

DWORD ReleasesIndex();

// Fiber-local storage calls its callback with the slot's value as the thread ends, without
// going through MinGW's emulated thread_local storage.
void WINAPI RunReleases(void* data) {
  auto* releases = static_cast<Releases*>(data);
  while (releases != nullptr) {
    while (!releases->empty()) {
      const auto [release, value] = releases->back();
      releases->pop_back();
      release(value);
    }
    // A release that made another per-thread object registered it through the slot: in this
    // list while the slot still holds it (taken above), in a new one if the system emptied the
    // slot before calling back.
    auto* const later = static_cast<Releases*>(FlsGetValue(ReleasesIndex()));
    FlsSetValue(ReleasesIndex(), nullptr);
    const bool fresh = later != releases;
    delete releases;
    releases = fresh ? later : nullptr;
  }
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
