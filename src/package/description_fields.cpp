#include "package/description_fields.h"

#include <algorithm>
#include <array>

#include "package/field_escape.h"

namespace pelgrane::package {

namespace {

// 0-based columns of the descriptions in each layout.
constexpr std::array<std::size_t, 1> kDescriptions4 = {24};
constexpr std::array<std::size_t, 2> kDescriptions5 = {20, 47};

bool IsDescription(int formatVersion, std::size_t column) {
  if (formatVersion == 4)
    return std::find(kDescriptions4.begin(), kDescriptions4.end(), column) != kDescriptions4.end();
  return std::find(kDescriptions5.begin(), kDescriptions5.end(), column) != kDescriptions5.end();
}

}  // namespace

std::string CleanDescriptionFields(std::string_view packageRows, int formatVersion,
                                   const std::function<std::string(std::string_view)>& clean) {
  // In rendered rows a quoted field runs from one placeholder to the next (content never holds
  // one), and an unquoted field holds no comma, CR or LF; each field is followed by "," or by
  // the row's CR LF.
  const std::string_view text = packageRows;
  std::string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  std::size_t column = 0;
  while (pos < text.size()) {
    std::size_t contentStart = pos;
    std::size_t contentEnd = 0;
    std::size_t fieldEnd = 0;
    if (text.substr(pos, quotePlaceholder.size()) == quotePlaceholder) {
      contentStart = pos + quotePlaceholder.size();
      contentEnd = text.find(quotePlaceholder, contentStart);
      if (contentEnd == std::string_view::npos) break;
      fieldEnd = contentEnd + quotePlaceholder.size();
    } else {
      contentEnd = std::min(text.find_first_of(",\r\n", pos), text.size());
      fieldEnd = contentEnd;
    }
    std::size_t next = 0;
    if (fieldEnd < text.size() && text[fieldEnd] == ',') {
      next = fieldEnd + 1;
    } else if (text.substr(fieldEnd, 2) == "\r\n") {
      next = fieldEnd + 2;
    } else {
      break;
    }
    if (IsDescription(formatVersion, column) && contentStart != pos) {
      result.append(text, pos, contentStart - pos);
      result += clean(text.substr(contentStart, contentEnd - contentStart));
      result.append(text, contentEnd, next - contentEnd);
    } else {
      result.append(text, pos, next - pos);
    }
    column = text[fieldEnd] == ',' ? column + 1 : 0;
    pos = next;
  }
  result.append(text, pos);
  return result;
}

}  // namespace pelgrane::package
