#pragma once
// File names inside the core are UTF-8 text. A path is made from that text through
// std::u8string, never from a narrow std::string, which Windows would read in the ANSI code
// page (a Chinese folder name would not survive); on POSIX both are the same bytes.
#include <filesystem>
#include <string>
#include <string_view>

namespace pelgrane::platform {

std::filesystem::path PathFromUtf8(std::string_view utf8);

// The path as UTF-8 text with "/" between its parts (on Windows too, which accepts both).
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace pelgrane::platform
