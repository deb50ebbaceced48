#pragma once
// The category property cache: options/<cid>.txt in UTF-8, valid for 30 days from its last
// write and only when it holds at least 700 bytes (shorter files are error answers). File names
// are made only from a cid of decimal digits, so a page can never name another file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelgrane::stages {

inline constexpr std::uintmax_t kCategoryCacheMinimumBytes = 700;
inline constexpr std::chrono::hours kCategoryCacheLifetime{24 * 30};

// True for a non-empty cid made of the digits 0-9 only.
bool IsDecimalCid(std::string_view cid);

// folder/<cid>.txt; empty when the folder is empty or the cid is not decimal.
std::filesystem::path CategoryCacheFile(const std::filesystem::path& folder, std::string_view cid);

// The file's bytes when it is valid at `now`.
std::optional<std::string> ReadValidCategoryCache(const std::filesystem::path& file,
                                                  std::chrono::system_clock::time_point now);

// Replaces the file's content (through a temporary file beside it); false when it cannot.
bool WriteCategoryCache(const std::filesystem::path& file, std::string_view bytes);

}  // namespace pelgrane::stages
