#include "collect/collect_texts.h"

#include <map>
#include <mutex>

#include "text/charset.h"

namespace pelgrane::collect {

const std::string& Gbk(std::string_view utf8) {
  // Node-based map: references handed out stay valid while others are added.
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> cache;
  std::lock_guard lock(mutex);
  auto found = cache.find(utf8);
  if (found == cache.end()) found = cache.emplace(std::string(utf8), text::Utf8ToGbk(utf8)).first;
  return found->second;
}

}  // namespace pelgrane::collect
