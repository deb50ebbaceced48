#pragma once
// The file-name parameter of the maker's archive request ("un="). The maker's service expects
// the name enciphered under a key of the day: AES-128-CBC with PKCS#7 padding, where
// SHA-256(secret + "|" + the UTC date as YYYYMMDD) gives the key (its first 16 bytes) and the
// IV (its last 16), written as upper-case hexadecimal. The secret is the deployment's
// `archiveSecret` ([maker] in deployment.ini).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pelgrane::stages {

// "YYYYMMDD" of the UTC date of `when`.
std::string ArchiveKeyDate(std::chrono::system_clock::time_point when);

// Upper-case hex of the enciphered name; empty only if the cipher library fails.
std::string EncipherArchiveName(std::string_view fileName, std::string_view secret, std::string_view keyDate);

// The inverse (for the service side and tests); nothing when the text is not a valid cipher text.
std::optional<std::string> DecipherArchiveName(std::string_view hex, std::string_view secret, std::string_view keyDate);

}  // namespace pelgrane::stages
