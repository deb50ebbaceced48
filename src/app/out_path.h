#pragma once
// A package path typed on a command line (pelgrane-cli --out, pelgrane --out). The save
// dialog's rule "a path without any dot gets .csv" is meant for the file name; a typed path is
// relative to a working folder whose name may hold a dot ("./pkg", "pkg" inside "my.dir"), so
// the rule is applied to the file name as typed, before the path is made absolute.
#include <filesystem>
#include <string>
#include <string_view>

namespace pelgrane::app {

// `typed` with ".csv" appended when its file name (the text after the last separator) holds no
// dot, made absolute against `workingFolder` and normalised. The result goes through the
// save-path rules as a dialog's answer would.
std::string OutPathAsChosen(std::string_view typed, const std::filesystem::path& workingFolder);

}  // namespace pelgrane::app
