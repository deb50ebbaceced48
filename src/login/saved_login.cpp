/*
 * Moves the shared cookie store to and from a text file and wipes both on logout. Loading reads
 * the file, drops dead lines and hands the rest to the store in one call; saving exports the store
 * and replaces the file. The store belongs to net/cookie_store and nothing is remembered here, so
 * each function works out its paths afresh from the program folder. File problems come back as
 * text for the caller to show.
 */
#include "login/saved_login.h"

#include <ctime>
#include <string_view>

#include "net/cookie_store.h"
#include "platform/private_file.h"
#include "platform/utf8_path.h"

namespace pelgrane::login {

namespace {

constexpr std::string_view kHeader = "# Netscape HTTP Cookie File\n";

std::string Quoted(const std::filesystem::path& file) { return "'" + platform::Utf8FromPath(file) + "'"; }

// The expiry field of a Netscape line (the fifth), 0 for a session cookie or a line without one.
long long ExpiryOf(std::string_view line) {
  // After four tabs, field stands at the start of the fifth column:
  // ".taobao.com\tTRUE\t/\tFALSE\t1700000000\t..." gives 1700000000. A column that does not begin
  // with a digit gives 0, so the line is kept like a session cookie.
  std::size_t field = 0;
  for (int tab = 0; tab < 4; ++tab) {
    field = line.find('\t', field);
    if (field == std::string_view::npos) return 0;
    ++field;
  }
  long long expiry = 0;
  for (std::size_t i = field; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    expiry = expiry * 10 + (line[i] - '0');
    // Stops a long run of digits from overflowing. The value reached by then is far beyond the
    // present time, so the cookie still counts as live.
    if (expiry > 100000000000LL) break;
  }
  return expiry;
}

}  // namespace

std::filesystem::path CookieFilePath(const std::filesystem::path& programFolder) {
  return programFolder / "cookies.txt";
}

std::filesystem::path BrowserProfileFolder(const std::filesystem::path& programFolder) {
  return programFolder / "browser-profile";
}

std::vector<std::string> LoadSavedLogin(const std::filesystem::path& programFolder) {
  const std::filesystem::path file = CookieFilePath(programFolder);
  platform::PrivateFileRead read = platform::ReadPrivateFile(file);
  switch (read.status) {
    case platform::PrivateFileStatus::Read:
      break;
    case platform::PrivateFileStatus::Missing:
      return {};
    case platform::PrivateFileStatus::CannotOpen:
      return {"saved login " + Quoted(file) + " cannot be opened: " + read.reason};
    case platform::PrivateFileStatus::NotRegular:
      return {"saved login " + Quoted(file) + " is not a regular file; ignored"};
    case platform::PrivateFileStatus::TooOpen:
      return {"saved login " + Quoted(file) + " has group or world access; ignored. Fix: " +
              platform::MakePrivateCommand(Quoted(file)) + ", or log in again"};
    case platform::PrivateFileStatus::CannotRead:
      return {"saved login " + Quoted(file) + " cannot be read: " + read.reason};
  }
  // Taken once, so all lines are judged against the same moment.
  const long long now = static_cast<long long>(std::time(nullptr));
  std::string live;
  std::string_view rest = read.content;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Moves on before any continue below, or a skipped line would come up again forever. The npos
    // test is needed for a last line without a line break: npos + 1 wraps to 0 and would start the
    // text over.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // "#HttpOnly_" lines look like comments but hold cookies, so they must be let through.
    if (line.empty() || (line.front() == '#' && !line.starts_with("#HttpOnly_"))) continue;
    const long long expiry = ExpiryOf(line);
    if (expiry != 0 && expiry <= now) continue;
    live.append(line);
    live += '\n';
  }
  net::ImportCookies(live);
  return {};
}

std::string SaveLogin(const std::filesystem::path& programFolder) {
  const std::filesystem::path file = CookieFilePath(programFolder);
  const std::vector<std::string> lines = net::ExportCookies();
  std::error_code error;
  // With a file present, an empty store is still written, leaving only the header; otherwise the
  // old cookies would return at the next start.
  if (lines.empty() && !std::filesystem::exists(file, error)) return {};
  std::string content(kHeader);
  for (const std::string& line : lines) content += line + "\n";
  const platform::FileReplaceOutcome outcome = platform::ReplacePrivateFile(file, content);
  if (!outcome.replaced) return "saved login " + Quoted(file) + " cannot be written: " + outcome.reason;
  return {};
}

std::vector<std::string> Logout(const std::filesystem::path& programFolder) {
  // The store is emptied first, so the running program is logged out even if a deletion below
  // fails. One failure does not stop the next step.
  net::ClearCookies();
  std::vector<std::string> problems;
  std::error_code error;
  const std::filesystem::path file = CookieFilePath(programFolder);
  std::filesystem::remove(file, error);
  if (error) problems.push_back("saved login " + Quoted(file) + " cannot be deleted: " + error.message());
  const std::filesystem::path profile = BrowserProfileFolder(programFolder);
  error.clear();
  // The profile keeps the browser's own cookies. Left in place, the next login could find the old
  // login cookie there and end at once as the same user.
  std::filesystem::remove_all(profile, error);
  if (error) problems.push_back("browser profile " + Quoted(profile) + " cannot be deleted: " + error.message());
  return problems;
}

}  // namespace pelgrane::login
