/*
 * Turns the credentials file into key pairs and a list of problems. LoadCredentials first has
 * ReadCheckedFile fetch the text; an entry in problems at that point means the read failed, so
 * parsing does not start. After that, problems gathers one entry for each malformed line while
 * good lines still yield pairs. CheckCredentialList then judges only how many pairs it is given.
 */
#include "app/credentials.h"

#include <sstream>
#include <utility>

#include "platform/private_file.h"
#include "platform/utf8_path.h"
#include "text/charset.h"

namespace pelgrane::app {

namespace {

std::string Quoted(const std::filesystem::path& file) { return "'" + platform::Utf8FromPath(file) + "'"; }

// Reads the whole file when it is private to its owner; each other outcome is a problem that
// names the file and the fix.
CredentialLoad ReadCheckedFile(const std::filesystem::path& file, std::string& content) {
  // An empty problem list is the only sign of success, so each failing case must add a message; an
  // empty private file succeeds with empty content.
  CredentialLoad load;
  platform::PrivateFileRead read = platform::ReadPrivateFile(file);
  switch (read.status) {
    case platform::PrivateFileStatus::Read:
      content = std::move(read.content);
      break;
    case platform::PrivateFileStatus::Missing:
      load.problems.push_back("credentials file " + Quoted(file) +
                              " not found; create it with one 'appKey appSecret' pair a line"
                              " and make it private with: " +
                              platform::MakePrivateCommand(Quoted(file)));
      break;
    case platform::PrivateFileStatus::CannotOpen:
      load.problems.push_back("credentials file " + Quoted(file) + " cannot be opened: " + read.reason);
      break;
    case platform::PrivateFileStatus::NotRegular:
      load.problems.push_back("credentials file " + Quoted(file) + " is not a regular file; ignored");
      break;
    case platform::PrivateFileStatus::TooOpen:
      load.problems.push_back("credentials file " + Quoted(file) + " has group or world access; ignored. Fix: " +
                              platform::MakePrivateCommand(Quoted(file)));
      break;
    case platform::PrivateFileStatus::CannotRead:
      load.problems.push_back("credentials file " + Quoted(file) + " cannot be read: " + read.reason);
      break;
  }
  return load;
}

}  // namespace

std::filesystem::path CredentialsFilePath(const std::filesystem::path& programFolder) {
  return programFolder / "credentials";
}

CredentialLoad LoadCredentials(const std::filesystem::path& file) {
  std::string content;
  CredentialLoad load = ReadCheckedFile(file, content);
  if (!load.problems.empty()) return load;

  std::istringstream lines(content);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so the number matches the one an editor shows.
    ++number;
    // Splitting on whitespace also drops the CR that getline may leave from a CR LF line end, so
    // it does not become part of the secret.
    std::istringstream words(line);
    std::string first;
    // A word that was read is not empty, so front() is valid; an indented '#' also starts a
    // comment.
    if (!(words >> first) || first.front() == '#') continue;
    std::string second;
    std::string extra;
    // Exactly two words pass: "k" fails the first test, "k s x" the second.
    if (!(words >> second) || (words >> extra)) {
      // The line may hold a secret: name it by number only.
      load.problems.push_back("credentials file " + Quoted(file) + ", line " + std::to_string(number) +
                              ": expected 'appKey appSecret'; line ignored");
      continue;
    }
    load.pairs.push_back({std::move(first), std::move(second)});
  }
  return load;
}

std::optional<Notice> CheckCredentialList(const std::vector<CredentialPair>& pairs) {
  if (pairs.size() >= 2) return std::nullopt;
  return Notice{text::Utf8ToGbk("提示"), text::Utf8ToGbk("预定信息 加载失败，请重新启动--")};
}

}  // namespace pelgrane::app
