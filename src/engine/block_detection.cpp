/*
 * Classifies an answer as a block or as an ordinary page, using marker lists split from settings
 * text. DetectBlock tries the cheapest evidence first: the status, then the address after
 * redirects, then the body; the first hit decides the kind. Addresses are compared without regard
 * to ASCII case, page markers exactly. Nothing here keeps state, so the result depends on the
 * arguments alone.
 */
#include "engine/block_detection.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::engine {

namespace {

// The result is a view into the caller's text and must not outlive it. The casts matter because
// std::isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

// Empty entries must not get through: an empty page marker would be found in every body that is
// searched as UTF-8. "a| |b" gives "a" and "b".
std::vector<std::string> SplitMarkerList(std::string_view text) {
  std::vector<std::string> entries;
  for (;;) {
    const std::size_t bar = text.find('|');
    const std::string_view entry = Trimmed(text.substr(0, bar));
    if (!entry.empty()) entries.emplace_back(entry);
    if (bar == std::string_view::npos) return entries;
    text.remove_prefix(bar + 1);
  }
}

std::vector<long> SplitStatusList(std::string_view text) {
  std::vector<long> statuses;
  for (const std::string& entry : SplitMarkerList(text)) {
    long status = 0;
    const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), status);
    // The whole entry has to be a positive number that fits a long: "429x", "+429" and "0" are
    // dropped, and the other entries still count.
    if (error == std::errc() && end == entry.data() + entry.size() && status > 0) statuses.push_back(status);
  }
  return statuses;
}

BlockKind DetectBlock(const BlockMarkers& markers, std::string_view requested, const item::AnswerFacts& facts,
                      std::string_view body) {
  if (std::find(markers.statuses.begin(), markers.statuses.end(), facts.status) != markers.statuses.end()) {
    return BlockKind::BlockingStatus;
  }
  if (!facts.finalAddress.empty()) {
    const std::string finalAddress = Lower(facts.finalAddress);
    const std::string asked = Lower(requested);
    for (const std::string& marker : markers.loginAddresses) {
      const std::string lower = Lower(marker);
      // With the marker "login", a request for "/item" that ends at "/Login" is a block; a request
      // for "/login" is not, because the marker is already in the address asked for.
      if (finalAddress.find(lower) != std::string::npos && asked.find(lower) == std::string::npos) {
        return BlockKind::LoginRedirect;
      }
    }
  }
  // The markers are UTF-8, as deployment.ini is; a page is searched in the encoding it is read
  // in, and a GBK page only at character boundaries.
  const bool gbkPage = text::DeclaresGbk(body);
  for (const std::string& marker : markers.pageMarkers) {
    if (!gbkPage) {
      // A plain byte search is enough here, since a UTF-8 character never begins inside another
      // one.
      if (body.find(marker) != std::string_view::npos) return BlockKind::Verification;
      continue;
    }
    const std::string gbk = text::Utf8ToGbk(marker);
    if (text::GbkToUtf8(gbk) != marker) continue;  // characters GBK lacks: never in a GBK page
    if (text::FindText(body, gbk) != text::npos) return BlockKind::Verification;
  }
  return BlockKind::None;
}

std::string HostOf(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  const std::size_t end = address.find_first_of("/?#");
  return Lower(address.substr(0, end));
}

}  // namespace pelgrane::engine
