#pragma once
// What the shared request cookie store holds, as the login tests look at it: the cookie-file
// lines of one cookie name.
#include <string>
#include <vector>

#include "net/cookie_store.h"

namespace pelgrane::testing {

inline std::vector<std::string> StoredCookieLines(const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& line : net::ExportCookies()) {
    if (line.find("\t" + name + "\t") != std::string::npos) found.push_back(line);
  }
  return found;
}

inline bool StoreHolds(const std::string& name) { return !StoredCookieLines(name).empty(); }

}  // namespace pelgrane::testing
