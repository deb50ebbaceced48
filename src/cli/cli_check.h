#pragma once
// `pelgrane-cli --check PACKAGE.csv`: the core's package check, printed. Each fault is one
// stdout line "PACKAGE.csv: row R, column C (name): what", like a compiler's, then one summary
// line. Exit status 0 for a clean package, 1 when faults were found, 2 when the file cannot
// be read (message on stderr).
#include <cstdio>
#include <string>

namespace pelgrane::cli {

int RunPackageCheck(const std::string& packageFile, std::FILE* out, std::FILE* err);

}  // namespace pelgrane::cli
