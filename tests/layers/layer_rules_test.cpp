// The layer rules held by the build: every #include "folder/..." in the source tree must name
// the including file's own folder or one its rule line allows (cmake/layers.txt). Prints each
// offending file and line; exit status 1 on any, 2 when the rules or the tree cannot be read.
//   layer_rules_test RULES_FILE SOURCE_FOLDER
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rules {
  std::vector<std::string> order;  // lowest layer first
  // The keys double as the list of known folders: ReadRules looks there for repeated folders and
  // for targets, and main for folders without a rule line.
  std::map<std::string, std::set<std::string>> allowed;
};

// Reads "folder: target target …" lines; a target must stand on an earlier line.
bool ReadRules(const fs::path& file, Rules& rules) {
  std::ifstream in(file);
  if (!in) {
    std::cerr << file.string() << ": cannot be read\n";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // The comment is cut off before the colon is looked for, so a colon inside a comment does not
    // turn that line into a rule.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const auto colon = line.find(':');
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::istringstream name(line.substr(0, colon == std::string::npos ? line.size() : colon));
    std::string folder;
    name >> folder;
    if (colon == std::string::npos || folder.empty() || rules.allowed.count(folder) != 0) {
      std::cerr << file.string() << ":" << number << ": not \"folder: folders\", or the folder twice\n";
      return false;
    }
    std::istringstream targets(line.substr(colon + 1));
    // This adds the folder's own key before its targets are read, which is why the loop below has
    // to test target == folder separately. Since every other target must already be a key, the
    // rules cannot form a cycle.
    std::set<std::string>& allowed = rules.allowed[folder];
    for (std::string target; targets >> target;) {
      if (rules.allowed.count(target) == 0 || target == folder) {
        std::cerr << file.string() << ":" << number << ": " << folder << " names " << target
                  << ", which has no line above it: the rules must run downward only\n";
        return false;
      }
      allowed.insert(target);
    }
    rules.order.push_back(folder);
  }
  return true;
}

// The set keeps the names in alphabetical order, whatever their order in the rules file.
std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text.empty() ? "nothing" : text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: layer_rules_test RULES_FILE SOURCE_FOLDER\n";
    return 2;
  }
  Rules rules;
  if (!ReadRules(argv[1], rules)) return 2;
  std::error_code error;
  // weakly_canonical also accepts a path that does not exist, so the is_directory test is what
  // turns a wrong argument into exit status 2.
  const fs::path root = fs::weakly_canonical(argv[2], error);
  if (error || !fs::is_directory(root, error)) {
    std::cerr << argv[2] << ": not a folder\n";
    return 2;
  }

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());

  // Group 1 is the first folder of a quoted path: "engine/download_engine.h" gives engine. A
  // quoted name without a slash and an include in angle brackets do not match, so they are neither
  // checked nor counted.
  const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
  int offences = 0;
  std::size_t includes = 0;
  std::set<std::string> unruled;
  for (const fs::path& file : files) {
    const fs::path inside = fs::relative(file, root);  // e.g. engine/stages/sku_list.cpp
    const std::string shown = (root.filename() / inside).generic_string();
    // For a file lying directly in the root, the first path element is its own file name, so it is
    // reported as a folder without a rule line.
    const std::string folder = inside.begin()->string();
    if (rules.allowed.count(folder) == 0) {
      // An unruled folder is printed and counted once, at its first file in sorted order; the
      // includes of its files are not examined.
      if (unruled.insert(folder).second) {
        std::cout << shown << ": the folder " << folder << " has no line in the layer rules\n";
        ++offences;
      }
      continue;
    }
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      ++includes;
      const std::string target = match[1];
      // The folder is known to have a key here, so operator[] only looks it up and does not add an
      // empty rule.
      if (target == folder || rules.allowed[folder].count(target) != 0) continue;
      const std::string named = match[0].str().substr(match[0].str().find('"'));
      std::cout << shown << ":" << number << ": " << folder << " may not include " << named << " (" << folder
                << " may include: " << Join(rules.allowed[folder]) << ")\n";
      ++offences;
    }
  }
  std::cout << "layer rules: " << files.size() << " files, " << includes << " includes of a folder, " << offences
            << (offences == 1 ? " offence" : " offences") << "\n";
  return offences == 0 ? 0 : 1;
}
