#pragma once
// A run cut short leaves the main and sale-property pictures of the items it had begun but not
// finished in the package's picture folder. Their names come from the clock, so the resumed
// run writes those items' pictures afresh under new names, and the old files would stay behind
// as pictures no row refers to.
#include <filesystem>
#include <string>
#include <vector>

namespace pelgrane::engine {

// Removes the ".tbi" files at the top of `pictureFolder` that none of `rows` names (32 hex
// digits followed by ":" in the picture column); the rows' own pictures stay untouched.
// Returns how many were removed.
int RemoveUnlistedTbiPictures(const std::filesystem::path& pictureFolder, const std::vector<std::string>& rows);

}  // namespace pelgrane::engine
