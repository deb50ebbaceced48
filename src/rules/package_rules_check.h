#pragma once
// What the listing rules still find in a written package: titles over the byte limit and
// forbidden words left in the title, the selling point and the descriptions' text. These are
// warnings, not faults: the package reads back, but the marketplace may refuse the listing.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/record_rules.h"

namespace pelgrane::rules {

enum class RuleWarningKind { TitleTooLong, ForbiddenWords };

struct RuleWarning {
  RuleWarningKind kind;
  std::size_t row = 0;     // 1-based record of the file, header records counted
  std::size_t line = 0;    // 1-based file line where that record begins
  std::size_t column = 0;  // 1-based field
  std::string columnName;  // the layout's name of that column (UTF-8)
  std::size_t bytes = 0;   // TitleTooLong: the title's GBK bytes
  std::size_t limit = 0;   // TitleTooLong: the limit
  std::string words;       // ForbiddenWords: "最佳、第一×2" (UTF-8)
};

// Reads the package file; a file that does not read back as a package gives no warnings (the
// package check says why).
std::vector<RuleWarning> CheckPackageRules(const std::filesystem::path& packageFile, const RecordRules& rules);

// "row 5, column 1 (title): title of 64 GBK bytes, over the limit of 60".
std::string RuleWarningText(const RuleWarning& warning);

}  // namespace pelgrane::rules
