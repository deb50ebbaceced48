/*
 * Turns the raw bytes of a request head into a RecordedRequest and answers questions about its
 * headers. FindHeadEnd tells a reader when the head is complete, ParseRequestHead then splits it
 * into request line and headers, and the lookups work on that result. Header names keep their
 * spelling, so lookups ignore letter case.
 */
#include "world/raw_request.h"

#include <cctype>
#include <charconv>

namespace pelgrane::world {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Returns npos for "GET / HTTP/1.1\r\n", since one line end is not yet an empty line.
std::size_t FindHeadEnd(std::string_view bytes) {
  // The first empty line ends the head, whichever line-end convention the client uses.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') return i + 2;
    if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') return i + 3;
  }
  return std::string_view::npos;
}

void ParseRequestHead(std::string_view head, RecordedRequest& out) {
  // Only the headers are reset; a request line without a version leaves out.version as it was.
  out.rawHead.assign(head);
  out.headers.clear();
  bool first = true;
  while (!head.empty()) {
    const std::size_t lf = head.find('\n');
    std::string_view line = head.substr(0, lf);
    head = lf == std::string_view::npos ? std::string_view{} : head.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      const std::size_t sp1 = line.find(' ');
      out.method.assign(line.substr(0, sp1));
      if (sp1 == std::string_view::npos) continue;
      std::string_view rest = line.substr(sp1 + 1);
      // Splitting at the last space keeps spaces inside the target: "GET /a b HTTP/1.1" gives
      // target "/a b".
      const std::size_t sp2 = rest.rfind(' ');
      out.target.assign(rest.substr(0, sp2));
      if (sp2 != std::string_view::npos) out.version.assign(rest.substr(sp2 + 1));
      continue;
    }
    if (line.empty()) break;
    if ((line.front() == ' ' || line.front() == '\t') && !out.headers.empty()) {
      // An obsolete folded continuation belongs to the previous header's value.
      out.headers.back().second += ' ';
      out.headers.back().second += TrimBlanks(line);
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // A line without a colon is kept as a name with an empty value, so the record loses nothing.
      out.headers.emplace_back(std::string(line), std::string());
    } else {
      out.headers.emplace_back(std::string(line.substr(0, colon)), std::string(TrimBlanks(line.substr(colon + 1))));
    }
  }
}

long long DeclaredContentLength(const RecordedRequest& request) {
  const std::string value = request.Header("Content-Length");
  if (value.empty()) return -1;
  long long n = -1;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // The whole value must be one non-negative number: "12x", "-3" and an overflowing value all give
  // -1.
  if (ec != std::errc{} || end != value.data() + value.size() || n < 0) return -1;
  return n;
}

// The first match wins; "" means absent or empty, which HeaderCount tells apart.
std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return {};
}

int RecordedRequest::HeaderCount(std::string_view name) const {
  int n = 0;
  for (const auto& header : headers) {
    if (EqualsIgnoreCase(header.first, name)) ++n;
  }
  return n;
}

}  // namespace pelgrane::world
