/*
 * Prepares header lines for libcurl's list, where "Name: value" sends a header, "Name;" sends it
 * empty and "Name:" removes one libcurl would add. Caller text is split first and the removal
 * lines are appended afterwards; HasHeaderLine keeps them from overriding a header the caller set.
 */
#include "net/header_lines.h"

#include "text/gbk_search.h"
#include "text/header_line.h"

namespace pelgrane::net {
namespace {

std::string_view LineName(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}

}  // namespace

// A plain substring search: "Accept" is also found in "Accept-Language: zh-cn" or inside a value.
bool HeaderTextHas(std::string_view headerText, std::string_view name) {
  return text::FindText(headerText, name, 0, true) != text::npos;
}

std::vector<std::string> SplitHeaderText(std::string_view headerText) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= headerText.size()) {
    std::size_t end = headerText.find('\n', start);
    if (end == std::string_view::npos) end = headerText.size();
    std::string_view line = headerText.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) {
      std::string kept = text::HeaderValue(line);
      const std::size_t colon = kept.find(':');
      // "X-Empty: " becomes "X-Empty;", because libcurl would read a bare "X-Empty:" as an order
      // to drop the header.
      if (colon != std::string::npos && kept.find_first_not_of(" \t", colon + 1) == std::string::npos) {
        kept = kept.substr(0, colon) + ";";  // libcurl's spelling of a header with an empty value
      }
      lines.push_back(std::move(kept));
    }
    start = end + 1;
  }
  return lines;
}

bool HasHeaderLine(const std::vector<std::string>& lines, std::string_view name) {
  const std::string wanted = text::AsciiLower(name);
  for (const std::string& line : lines) {
    // Whole names are compared, so "Accept-Language" does not count as "Accept". A removal line
    // "Accept:" does match, so suppressing twice adds nothing.
    if (text::AsciiLower(LineName(line)) == wanted) return true;
    // An empty header written in libcurl's form "Name;".
    if (!line.empty() && line.back() == ';' &&
        text::AsciiLower(std::string_view(line).substr(0, line.size() - 1)) == wanted) {
      return true;
    }
  }
  return false;
}

void SuppressAddedHeaders(std::vector<std::string>& lines, bool withBody) {
  // These lines must not pass through SplitHeaderText, which would turn "Accept:" into "Accept;"
  // and send an empty header.
  if (!HasHeaderLine(lines, "Accept")) lines.emplace_back("Accept:");
  if (!HasHeaderLine(lines, "Expect")) lines.emplace_back("Expect:");
  if (withBody && !HasHeaderLine(lines, "Content-Type")) lines.emplace_back("Content-Type:");
}

}  // namespace pelgrane::net
