/*
 * Reads the process's affinity mask and narrows it to its lowest processor in one call, with no
 * walk over threads.
 */
#include "platform/processor_affinity.h"

#include <windows.h>

namespace pelgrane::platform {

namespace {

// A mask of binary 1100 gives 2; a zero mask gives nothing.
std::optional<int> LowestProcessor(DWORD_PTR mask) {
  for (int cpu = 0; cpu < static_cast<int>(sizeof mask * 8); ++cpu) {
    if ((mask >> cpu) & 1) return cpu;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> FirstAllowedProcessor() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return std::nullopt;
  return LowestProcessor(process);
}

std::optional<int> BindProcessToFirstProcessor() {
  const std::optional<int> first = FirstAllowedProcessor();
  if (!first) return std::nullopt;
  // The one has the mask's own width, since shifting a plain int would overflow from processor 31
  // on.
  if (!SetProcessAffinityMask(GetCurrentProcess(), DWORD_PTR{1} << *first)) return std::nullopt;
  return first;
}

}  // namespace pelgrane::platform
