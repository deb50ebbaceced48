/*
 * Turns version texts into whole numbers by removing the dots, and gives a notice when the
 * delivered number is higher than the caption's.
 */
#include "app/version_check.h"

#include <charconv>
#include <string>

#include "text/charset.h"

namespace pelgrane::app {

namespace {

std::optional<long long> ParseNumber(std::string_view digits) {
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  if (digits.empty()) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character that is no digit, so the end test refuses "358b". A
  // number too large for long long comes back as an error, and "-5" parses but is refused by its
  // sign.
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
  return value;
}

// The dots removed, then the number ("3.58" → 358).
std::optional<long long> NumberWithoutDots(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c != '.') digits += c;
  return ParseNumber(digits);
}

}  // namespace

int VersionNumberOf(std::string_view caption) {
  const std::size_t v = caption.rfind('V');
  if (v == std::string_view::npos) return 0;
  const auto number = NumberWithoutDots(caption.substr(v + 1));
  // The upper bound keeps the cast within a 32-bit int; larger numbers give 0 like unreadable
  // ones.
  return number && *number <= 1'000'000'000 ? static_cast<int>(*number) : 0;
}

std::optional<long long> DeliveredVersionNumber(std::string_view latestVersion) {
  while (!latestVersion.empty() && latestVersion.front() == ' ') latestVersion.remove_prefix(1);
  // Just one letter is dropped: "VV3" leaves "V3", which ParseNumber refuses.
  if (!latestVersion.empty() && (latestVersion.front() == 'V' || latestVersion.front() == 'v'))
    latestVersion.remove_prefix(1);
  return NumberWithoutDots(latestVersion);
}

std::optional<Notice> CheckLatestVersion(std::string_view latestVersion, std::string_view caption) {
  const auto latest = DeliveredVersionNumber(latestVersion);
  // Equal numbers bring no notice: against 358, "3.58" is silent and "3.59" is reported.
  if (!latest || *latest <= VersionNumberOf(caption)) return std::nullopt;
  return Notice{text::Utf8ToGbk("提示"), text::Utf8ToGbk("版本已升级，工具开始页右侧有下载链接！")};
}

}  // namespace pelgrane::app
