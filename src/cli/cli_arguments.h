#pragma once
// The command line's arguments, read with CLI11:
//   pelgrane-cli [--home DIR] [--mode item|list|shop] [--pages S-E] [--list FILE.txt]
//                [--export-list FILE.txt] [--format 4|5] [--out FILE.csv] [--resume]
//                [--rules FILE.ini] [ADDRESS ...]
//   pelgrane-cli [--home DIR] [--rules FILE.ini] --check PACKAGE.csv
//   pelgrane-cli [--home DIR] --login | --logout
// Bad usage comes back as one message that names the option or value at fault; the caller
// prints it and exits with status 2.
#include <optional>
#include <string>
#include <vector>

#include "collect/collect_mode.h"
#include "collect/page_range.h"

namespace pelgrane::cli {

struct CliArguments {
  std::string home;  // program folder; empty = the usual one
  collect::CollectMode mode = collect::CollectMode::SingleItem;
  std::optional<collect::PageRange> pages;
  std::string listFile;                // import this list instead of collecting
  std::string exportList;              // export the job list there and stop
  std::optional<int> formatVersion;    // 4 or 5; otherwise the settings decide
  std::string out;                     // package file; empty = the default package
  bool resume = false;                 // go on with the journal beside `out`
  std::string rules;                   // listing rules file; empty = the program folder's rules.ini
  std::vector<std::string> addresses;  // UTF-8, one pasted line each
  std::string checkPackage;            // check this package file instead of running
  bool login = false;                  // log in through the browser, save the login, stop
  bool logout = false;                 // forget the saved login and the browser profile, stop
  bool help = false;
  bool version = false;
};

struct ParseResult {
  CliArguments arguments;
  std::string error;  // UTF-8 usage error; empty when the arguments are good
};

ParseResult ParseCliArguments(const std::vector<std::string>& args);

// The two-line synopsis printed after a usage error.
const char* UsageText();
// What --help prints: the synopsis, every option with an example, the exit statuses.
std::string HelpText();
// What --version prints, with its line end.
std::string VersionText();

}  // namespace pelgrane::cli
