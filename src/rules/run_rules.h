#pragma once
// The rules a run or a check takes: the given file, or the program folder's rules.ini.
#include <filesystem>
#include <memory>
#include <string>

#include "rules/record_rules.h"

namespace pelgrane::rules {

struct RunRulesLoad {
  std::shared_ptr<const RecordRules> rules;  // null when the file sets no rule
  std::string error;                         // UTF-8; the file, line and key at fault
};

// `givenFile` empty: the program folder's rules.ini, which may be missing (no rules); a given
// file must be there.
RunRulesLoad LoadRunRules(const std::filesystem::path& programFolder, const std::filesystem::path& givenFile = {});

}  // namespace pelgrane::rules
