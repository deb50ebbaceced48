#include "package/local_picture_references.h"

#include "text/gbk_search.h"

namespace pelgrane::package {

namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kMobileOpen = "<img>";
constexpr std::string_view kMobileClose = "</img>";

// A quoted file address ends at the quote that opened its attribute value: the other quote
// and the tag marks are ordinary characters of a path (a folder "O'Neil"). An unquoted one ends
// at a quote or a tag mark; both at a line end. None of these bytes can be the second byte of a
// GBK character.
bool EndsFileAddress(char c, char openingQuote) {
  if (c == '\r' || c == '\n') return true;
  if (openingQuote != '\0') return c == openingQuote;
  return c == '"' || c == '\'' || c == '<' || c == '>';
}

// The quote just before the address, or NUL when it stands unquoted.
char OpeningQuote(std::string_view description, std::size_t at) {
  if (at == 0) return '\0';
  const char before = description[at - 1];
  return before == '"' || before == '\'' ? before : '\0';
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What a mobile picture holds when it was not replaced by a local path: an address.
bool IsRemote(std::string_view reference) {
  return reference.starts_with("//") || text::FindText(reference, "://") != text::npos;
}

}  // namespace

std::vector<std::string> LocalPictureReferences(std::string_view description) {
  std::vector<std::string> paths;
  for (std::size_t at = text::FindText(description, kFileScheme, 0, true); at != text::npos;
       at = text::FindNextText(description, kFileScheme, at, true)) {
    const char quote = OpeningQuote(description, at);
    std::size_t end = at + kFileScheme.size();
    while (end < description.size() && !EndsFileAddress(description[end], quote)) ++end;
    std::string_view path = description.substr(at + kFileScheme.size(), end - at - kFileScheme.size());
    // file:///home/… and file://localhost/home/… both name /home/….
    if (path.starts_with("localhost/")) path.remove_prefix(std::string_view("localhost").size());
    // file:///C:/… names the drive path C:/… (the form Windows packages hold).
    if (path.size() >= 3 && path[0] == '/' && IsAsciiLetter(path[1]) && path[2] == ':') path.remove_prefix(1);
    if (!path.empty()) paths.emplace_back(path);
  }
  for (std::size_t at = text::FindText(description, kMobileOpen, 0, true); at != text::npos;
       at = text::FindNextText(description, kMobileOpen, at, true)) {
    const std::size_t start = at + kMobileOpen.size();
    const std::size_t close = text::FindText(description, kMobileClose, start, true);
    if (close == text::npos) break;
    const std::string_view reference = description.substr(start, close - start);
    if (!reference.empty() && !IsRemote(reference)) paths.emplace_back(reference);
  }
  return paths;
}

}  // namespace pelgrane::package
