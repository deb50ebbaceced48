#pragma once
// Whole-file reads and writes: files are read and written in one piece, never streamed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelgrane::app {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file's content with `bytes` (creating the file). False when the file
// cannot be opened or the write fails.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pelgrane::app
