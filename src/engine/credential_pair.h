#pragma once
// One open-platform credential: the app key's last two characters also choose how an item
// is retrieved (relay, configured address or signed gateway request).
#include <string>

namespace pelgrane::engine {

struct CredentialPair {
  std::string appKey;
  std::string appSecret;  // never logged or shown
};

}  // namespace pelgrane::engine
