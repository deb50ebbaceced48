// The category service's packed answers: the maker's ZIP archive (one member taken by its
// plain name, read in memory) and the lookup service's gzip text, both under a size cap.
#include <cstdint>

#include "fuzz_support.h"
#include "stages/compressed_answers.h"

using namespace pelgrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view packed(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kCap = 1u << 20;
  // The member name of the fixtures, and one that only a climbing path could reach.
  for (std::string_view name : {"50012345.txt", "passwd"}) {
    const auto member = stages::ZipMemberByPlainName(packed, name, kCap);
    fuzz::Check(!member || member->size() <= kCap, "ZIP member read past the cap");
  }
  const auto inflated = stages::InflateGzip(packed, kCap);
  fuzz::Check(!inflated || inflated->size() <= kCap, "gzip inflated past the cap");
  return 0;
}
