#pragma once
// A run cut short leaves the main and sale-property pictures of the items it had begun but not
// finished in the package's picture folder. Their names come from the clock, so the resumed
// run writes those items' pictures afresh under new names, and the old files would stay behind
// as pictures no row refers to. Only files the journal says its runs wrote are cleared: the
// folder may hold an earlier package's pictures or the user's own files.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::engine {

// A .tbi picture's name as the run gives it: 32 hex digits.
bool IsTbiPictureName(std::string_view name);

// Removes `<name>.tbi` at the top of `pictureFolder` for each of `written` (names of 32 hex
// digits, as the journal recorded them) that none of `rows` names (the name followed by ":" in
// the picture column). Returns how many were removed.
int RemoveUnlistedTbiPictures(const std::filesystem::path& pictureFolder, const std::vector<std::string>& written,
                              const std::vector<std::string>& rows);

}  // namespace pelgrane::engine
