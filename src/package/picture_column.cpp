#include "package/picture_column.h"

namespace pelgrane::package {

namespace {

constexpr std::size_t kNameDigits = 32;
constexpr std::string_view kEntryEnd = "|;";

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string NameOf(std::string_view entry) {
  if (entry.size() <= kNameDigits || entry[kNameDigits] != ':') return {};
  for (std::size_t i = 0; i < kNameDigits; ++i) {
    if (!IsHexDigit(entry[i])) return {};
  }
  return std::string(entry.substr(0, kNameDigits));
}

}  // namespace

std::vector<PictureColumnEntry> ReadPictureColumn(std::string_view column) {
  // The entries hold only ASCII (hex digits, ids, ":"), so a plain byte search is safe; a
  // column with other bytes simply gives entries that are not well formed.
  std::vector<PictureColumnEntry> entries;
  std::size_t pos = 0;
  while (pos < column.size()) {
    const std::size_t end = column.find(kEntryEnd, pos);
    const std::string_view entry =
        column.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    PictureColumnEntry read{std::string(entry), end == std::string_view::npos ? std::string() : NameOf(entry)};
    entries.push_back(std::move(read));
    if (end == std::string_view::npos) break;
    pos = end + kEntryEnd.size();
  }
  return entries;
}

}  // namespace pelgrane::package
