#pragma once
// rules.ini: the listing rules in the INI form of deployment.ini (UTF-8, a byte-order mark
// allowed). Every key is optional; an absent or empty key changes nothing. A blank followed by
// ";" starts a comment after a value. Malformed values are refused with their key and line.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/listing_rules.h"

namespace pelgrane::rules {

inline constexpr const char* kRulesFileName = "rules.ini";

// The program folder's rules file.
std::filesystem::path RulesFilePath(const std::filesystem::path& programFolder);

// The file's values as written (UTF-8, comments and blanks taken off), for the window's tab.
struct RulesFileValues {
  std::string multiply;
  std::string add;
  std::string round;
  std::string minimum;
  std::string prefix;
  std::string suffix;
  std::vector<std::string> replacements;  // "old=>new", in order of their number
  std::string maxBytes;
  std::string wordsFile;
  std::string wordsAction;
  std::string stockSet;
  std::string stockCap;
  std::string postageId;
  std::string sellerCids;

  bool operator==(const RulesFileValues&) const = default;
};

RulesFileValues ReadRulesValues(std::string_view fileText);
// `fileText` with these values written in (every other line kept); replaceN keys beyond the
// list are emptied.
std::string WriteRulesValues(std::string_view fileText, const RulesFileValues& values);

struct RulesLoad {
  ListingRules rules;
  std::string error;  // UTF-8, names the file, line and key; empty when the rules are good
};

// The rules of a file's text; a relative words file is taken from `folder`. `fileName` names
// the file in messages.
RulesLoad ParseRules(std::string_view fileText, const std::filesystem::path& folder, const std::string& fileName);

// The rules of a file; a missing file holds no rules.
RulesLoad LoadRulesFile(const std::filesystem::path& file);

}  // namespace pelgrane::rules
