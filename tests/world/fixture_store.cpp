/*
 * Turns a request path and raw query into the contents of a file below one folder. Find walks the
 * names CandidateNames proposes, checks each, reads the first that is a regular file, picks a
 * content type from the request path and finally lets a side file override status and type or add
 * headers. The store keeps nothing but the folder's name and goes to disk on each call, so an
 * edited fixture shows on the next request.
 */
#include "world/fixture_store.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pelgrane::world {
namespace {

namespace fs = std::filesystem;

// The overrides for "item.htm" sit beside it in "item.htm.headers". Find refuses names with this
// ending, so a side file is not itself served as a fixture.
constexpr std::string_view kSideFileSuffix = ".headers";

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Only plain segments: no "..", no ".", no backslash or NUL that could escape the folder.
bool IsSafeRelative(std::string_view rel) {
  if (rel.find('\0') != std::string_view::npos || rel.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // "<=" rather than "<" lets the empty segment after a trailing slash be looked at: for "a/"
  // start becomes 2, equal to the size, and the loop leaves through the break.
  while (start <= rel.size()) {
    const std::size_t slash = rel.find('/', start);
    const std::string_view segment = rel.substr(start, slash == std::string_view::npos ? rel.npos : slash - start);
    if (segment == ".." || segment == ".") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<std::string> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

void ApplySideFile(const std::string& text, FixtureAnswer& answer) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string_view l = Trim(line);
    if (l.empty() || l.front() == '#') continue;
    const std::size_t colon = l.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name(Trim(l.substr(0, colon)));
    const std::string value(Trim(l.substr(colon + 1)));
    if (name == "Status") {
      answer.status = std::atoi(value.c_str());
    } else if (name == "Content-Type") {
      answer.contentType = value;
    } else {
      // A list, not a map: repeated names such as several Set-Cookie lines all survive, in file
      // order.
      answer.headers.emplace_back(name, value);
    }
  }
}

}  // namespace

FixtureStore::FixtureStore(std::string folder) : folder_(std::move(folder)) {}

// For "/item.htm" with query "id=1&x=2" the names are "item.htm@id=1_x=2" and then "item.htm"; "/"
// alone becomes "index.html".
std::vector<std::string> FixtureStore::CandidateNames(std::string_view path, std::string_view query) {
  std::string rel(path);
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  if (rel.empty() || rel.back() == '/') rel += "index.html";
  std::vector<std::string> names;
  if (!query.empty()) {
    // Query bytes other than letters, digits and "._=-" become "_" so the name stays a plain file name.
    std::string suffix = "@";
    for (const char c : query) {
      const bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '=' || c == '-';
      suffix += keep ? c : '_';
    }
    names.push_back(rel + suffix);
  }
  // The plain name comes last, so one file can answer every query that has no file of its own.
  names.push_back(rel);
  return names;
}

std::string FixtureStore::ContentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"php", "text/html"},
      {"do", "text/html"},
      {"js", "application/javascript"},
      {"json", "application/json"},
      {"txt", "text/plain"},
      {"xml", "text/xml"},
      {"css", "text/css"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"bmp", "image/bmp"},
      {"zip", "application/zip"},
      {"gz", "application/x-gzip"},
  }};
  // Looking at the last segment alone keeps a dot in a folder name from counting as an extension:
  // "/a.js/data" has none and ends as application/octet-stream.
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (last.empty()) return "text/html";  // a folder address answers with its index.html
  if (dot != std::string_view::npos) {
    std::string ext(last.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [known, type] : kTypes) {
      if (ext == known) return std::string(type);
    }
  }
  return "application/octet-stream";
}

std::optional<FixtureAnswer> FixtureStore::Find(std::string_view path, std::string_view query) const {
  if (folder_.empty()) return std::nullopt;
  for (std::string name : CandidateNames(path, query)) {
    // A refused name ends the whole search; the remaining candidate is not tried.
    if (!IsSafeRelative(name) || EndsWith(name, kSideFileSuffix)) return std::nullopt;
    fs::path file = fs::path(folder_) / name;
    std::error_code ec;
    // Covers a folder requested without its trailing slash, which CandidateNames leaves as it is.
    if (fs::is_directory(file, ec)) file /= "index.html";
    if (!fs::is_regular_file(file, ec)) continue;
    std::optional<std::string> body = ReadWhole(file);
    if (!body) continue;
    FixtureAnswer answer;
    answer.file = file.string();
    answer.body = std::move(*body);
    // The type comes from the request path because a candidate such as "item.htm@id=1" has no
    // known extension. A folder passes an empty path to get text/html.
    answer.contentType = ContentTypeFor(fs::is_directory(fs::path(folder_) / name, ec) ? std::string_view{} : path);
    // The side file belongs to the exact file found, query suffix included, and is applied last so
    // that its Content-Type wins over the guessed one.
    if (std::optional<std::string> side = ReadWhole(file.string() + std::string(kSideFileSuffix))) {
      ApplySideFile(*side, answer);
    }
    return answer;
  }
  return std::nullopt;
}

}  // namespace pelgrane::world
