#include "platform/code_page.h"

#include <iconv.h>
#include <cerrno>

#include <map>
#include <mutex>
#include <utility>

namespace pelgrane::platform {

namespace {

// glibc's CP936 is the Windows GBK table (0x80 is the euro sign).
const char* IconvName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return "UTF-8";
    case Encoding::Gbk:
      return "CP936";
    case Encoding::Big5:
      return "CP950";
    case Encoding::Utf32Le:
      return "UTF-32LE";
  }
  return "UTF-8";
}

// glibc unloads a conversion module when its last descriptor closes and loads it again at the
// next open, so five workers converting in turn kept loading and unloading it (and the dynamic
// loader's lock, invisible to ThreadSanitizer, deadlocked TSan builds). One descriptor per pair
// stays open for the life of the process to keep the module loaded.
void KeepModuleLoaded(const char* from, const char* to) {
  static std::mutex mutex;
  // Never destroyed, so the descriptors stay reachable (no leak report) until the very end.
  static auto* kept = new std::map<std::pair<std::string, std::string>, iconv_t>();
  std::lock_guard<std::mutex> lock(mutex);
  auto [at, added] = kept->try_emplace({from, to}, reinterpret_cast<iconv_t>(-1));
  if (added) at->second = iconv_open(to, from);
}

}  // namespace

std::string ConvertEncoding(std::string_view input, Encoding fromEncoding, Encoding toEncoding,
                            std::string_view replacement, const InvalidStep& step) {
  std::string out;
  if (input.empty()) return out;
  const char* from = IconvName(fromEncoding);
  const char* to = IconvName(toEncoding);
  KeepModuleLoaded(from, to);
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;

  out.reserve(input.size() * 2);
  std::size_t pos = 0;
  char buffer[16384];
  while (pos < input.size()) {
    char* inPtr = const_cast<char*>(input.data() + pos);
    std::size_t inLeft = input.size() - pos;
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    pos = input.size() - inLeft;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG) continue;
    // EILSEQ (invalid or unrepresentable) or EINVAL (cut short at the end): replace and move on.
    out.append(replacement);
    const std::size_t skip = step(input, pos);
    pos += skip == 0 ? 1 : skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace pelgrane::platform
