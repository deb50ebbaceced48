#pragma once
// Helpers shared by the collection tests: GBK literals and a fake page source.
#include <map>
#include <string>
#include <vector>

#include "text/charset.h"

namespace pelgrane::collect::testing {

inline std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// Serves fixed pages by address and records every address asked for.
struct FakePages {
  std::map<std::string, std::string> pages;
  std::vector<std::string> requested;

  std::string Fetch(const std::string& address) {
    requested.push_back(address);
    const auto found = pages.find(address);
    return found == pages.end() ? std::string() : found->second;
  }
};

}  // namespace pelgrane::collect::testing
