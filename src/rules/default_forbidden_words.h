#pragma once
// The forbidden-words list the program ships: the advertising law's own absolute terms and
// the common absolute claims copied titles are full of. The user edits the file it is
// written to.
#include <filesystem>
#include <string>

namespace pelgrane::rules {

inline constexpr const char* kForbiddenWordsFileName = "forbidden-words.txt";

// The list's text: UTF-8 with a byte-order mark, "#" comment lines, one word a line, CR LF.
std::string DefaultForbiddenWordsText();

// Writes the list into the program folder when no file of that name is there. False when it
// was missing and could not be written.
bool EnsureForbiddenWordsFile(const std::filesystem::path& programFolder);

}  // namespace pelgrane::rules
