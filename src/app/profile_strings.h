#pragma once
// Key-by-key access to an INI file, the way the Windows profile-string functions work:
// every call reads the file; a write rewrites it with only that one key changed.
#include <filesystem>
#include <string>
#include <string_view>

namespace pelgrane::app {

// The key's value, or `fallback` when the file, the section or the key is missing.
std::string ReadProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view fallback = {});

// Sets one key, creating the file (not its folder) and the section when missing.
// False when the file cannot be written.
bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace pelgrane::app
