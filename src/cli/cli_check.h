#pragma once
// `pelgrane-cli --check PACKAGE.csv`: the core's package check, printed. Each fault is one
// stdout line "PACKAGE.csv: row R, column C (name): what", like a compiler's, then each warning
// of the listing rules ("PACKAGE.csv: warning: row R, …"), then one summary line. Exit status 0
// for a clean package (warnings or not), 1 when faults were found, 2 when the file cannot be
// read (message on stderr).
#include <cstdio>
#include <memory>
#include <string>

#include "rules/record_rules.h"

namespace pelgrane::cli {

int RunPackageCheck(const std::string& packageFile, std::FILE* out, std::FILE* err,
                    const std::shared_ptr<const rules::RecordRules>& rules = nullptr);

// The same with the rules of `rulesFile` (empty: rules.ini in `home`, or in the usual program
// folder when `home` is empty too); rules that cannot be read are named on stderr and left out.
int RunPackageCheckWithRules(const std::string& packageFile, const std::string& home, const std::string& rulesFile,
                             std::FILE* out, std::FILE* err);

}  // namespace pelgrane::cli
