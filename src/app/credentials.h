#pragma once
// The credential list: pairs of open-platform app key and secret, read from the file
// "credentials" in the program folder (one "appKey appSecret" pair a line, order kept,
// '#' starts a comment line). Like ~/.pgpass, the file is ignored when group or others
// have any access to it. Secrets never appear in any message this code produces.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/notice.h"

namespace pelgrane::app {

struct CredentialPair {
  std::string appKey;
  std::string appSecret;
};

inline bool operator==(const CredentialPair& a, const CredentialPair& b) {
  return a.appKey == b.appKey && a.appSecret == b.appSecret;
}

// Test frameworks print values through PrintTo: keep the secret out of their output.
inline void PrintTo(const CredentialPair& pair, std::ostream* out) {
  *out << "{appKey=" << pair.appKey << ", appSecret=<hidden>}";
}

std::filesystem::path CredentialsFilePath(const std::filesystem::path& programFolder);

struct CredentialLoad {
  std::vector<CredentialPair> pairs;
  // Problems for stderr (UTF-8), each naming the file; never a secret.
  std::vector<std::string> problems;
};

// Reads the credentials file. A missing, unreadable or too widely readable file gives no
// pairs and a problem that names the file and the fix; malformed lines are skipped with
// a problem naming the line number.
CredentialLoad LoadCredentials(const std::filesystem::path& file);

// The start-up credential step: fewer than two pairs ends start-up with
// "预定信息 加载失败，请重新启动--" titled "提示" (also the splash status text).
std::optional<Notice> CheckCredentialList(const std::vector<CredentialPair>& pairs);

}  // namespace pelgrane::app
