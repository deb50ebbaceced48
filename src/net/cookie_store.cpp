/*
 * Moves cookies as text lines between callers and the store owned by the network thread. Import
 * brings both accepted line forms into the Netscape form and hands them over as one batch; export
 * filters what comes back. Each call into the store waits for that thread, so calling from one of
 * its own tasks would block forever.
 */
#include "net/cookie_store.h"

#include <cstdlib>
#include <ctime>

#include "net/network_thread.h"
#include "net/set_cookie_line.h"
#include "text/gbk_search.h"

namespace pelgrane::net {
namespace {

constexpr std::string_view kSetCookie = "set-cookie:";

int TabCount(std::string_view line) {
  int tabs = 0;
  for (const char c : line) tabs += c == '\t' ? 1 : 0;
  return tabs;
}

}  // namespace

int ImportCookies(std::string_view lines, std::string_view host) {
  std::vector<std::string> accepted;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view line = lines.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (text::AsciiLower(line.substr(0, kSetCookie.size())) == kSetCookie) {
      const std::string converted = NetscapeLineFromSetCookie(host, line.substr(kSetCookie.size()));
      if (!converted.empty()) accepted.push_back(converted);
    } else if (TabCount(line) == 6 && (line.front() != '#' || line.substr(0, 10) == "#HttpOnly_")) {
      // Six tabs separate exactly seven fields. A leading '#' marks a comment, except in
      // "#HttpOnly_", the file format's prefix for an HttpOnly cookie.
      accepted.emplace_back(line);
    }
  }
  // Counted before the list is moved away.
  const int count = static_cast<int>(accepted.size());
  if (count > 0) NetworkThread::Instance().ImportCookieLines(std::move(accepted));
  return count;
}

std::vector<std::string> ExportCookies() {
  // The store keeps an expired cookie until it next picks cookies for a request; it is gone
  // for every purpose already.
  const long long now = static_cast<long long>(std::time(nullptr));
  std::vector<std::string> live;
  for (std::string& line : NetworkThread::Instance().ExportCookieLines()) {
    // Expiry is the fifth field, so four tabs are skipped; atoll then stops at the next tab. A
    // line with fewer tabs yields 0 and is kept like a session cookie.
    std::size_t field = 0;
    for (int tab = 0; tab < 4 && field != std::string::npos; ++tab) {
      field = line.find('\t', field);
      if (field != std::string::npos) ++field;
    }
    const long long expiry = field == std::string::npos ? 0 : std::atoll(line.c_str() + field);
    if (expiry == 0 || expiry > now) live.push_back(std::move(line));
  }
  return live;
}

void ClearCookies() { NetworkThread::Instance().ClearCookies(); }

}  // namespace pelgrane::net
