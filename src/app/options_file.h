#pragma once
// The user's options file: <program folder>/options/options.ini, GBK text with CR LF.
#include <filesystem>
#include <string>

namespace pelgrane::app {

std::filesystem::path OptionsFilePath(const std::filesystem::path& programFolder);

// The default content, GBK, lines separated by CR LF, written in one piece.
std::string DefaultOptionsContent();

// When no options file exists, creates the folder "options" and writes the default
// content. True when the file exists afterwards (created now or before).
bool EnsureOptionsFile(const std::filesystem::path& programFolder);

}  // namespace pelgrane::app
