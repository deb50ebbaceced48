#pragma once
// A new folder of its own under the system's temporary folder, open to its owner only where the
// system has such permission bits: what mkdtemp() gives, on every system.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace pelgrane::testing {

inline std::filesystem::path MakeUniqueTempFolder(const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path folder = base / (prefix + std::to_string(random() % 1000000000000ULL));
    std::error_code error;
    // create_directory is false for a folder that already existed: another run's, not ours.
    if (!std::filesystem::create_directory(folder, error)) continue;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return folder;
  }
  throw std::runtime_error("cannot create a temporary folder under " + base.string());
}

}  // namespace pelgrane::testing
