#pragma once
// The system's own words for a failed file creation, so that a test compares the tool's reason
// with what this system says (POSIX "Not a directory" for a file below a plain file, Windows
// "No such file or directory") instead of one system's wording.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace pelgrane::testing {

// Why `file` (an ASCII path) cannot be created; empty when it can (it is then removed again).
inline std::string SystemReasonForCreating(const std::filesystem::path& file) {
  errno = 0;
  if (std::FILE* created = std::fopen(file.string().c_str(), "wb")) {
    std::fclose(created);
    std::filesystem::remove(file);
    return {};
  }
  return std::strerror(errno);
}

}  // namespace pelgrane::testing
