#include "package/field_escape.h"

namespace pelgrane::package {
namespace {

constexpr char kEscape = '\x1A';

bool NeedsQuotes(std::string_view content) { return content.find_first_of("\",\r\n") != std::string_view::npos; }

// A double quote is never a GBK trail byte, so quotes can be handled byte by byte.
std::string EscapeQuotes(std::string_view content, QuoteForm form) {
  std::string out;
  out.reserve(content.size() + 8);
  std::size_t i = 0;
  while (i < content.size()) {
    if (content[i] != '"') {
      out += content[i++];
      continue;
    }
    std::size_t run = 0;
    while (i < content.size() && content[i] == '"') {
      ++run;
      ++i;
    }
    std::size_t written = form == QuoteForm::Plain ? run * 2 : run + run % 2;
    out.append(written, '"');
  }
  return out;
}

// Byte by byte: "|*" is escaped even where its "|" is the second byte of a character, since
// the placeholders are found byte by byte too.
void AppendProtected(std::string& row, std::string_view content) {
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char byte = content[i];
    if (byte == kEscape) {
      row += kEscape;
      row += 'e';
    } else if (byte == '|' && i + 1 < content.size() && content[i + 1] == '*') {
      row += kEscape;
      row += 'p';
    } else {
      row += byte;
    }
  }
}

// Undoes the escape at rows[i] (a 0x1A); returns the bytes it took, 0 if it is none.
std::size_t AppendUnescaped(std::string& out, std::string_view rows, std::size_t i) {
  if (i + 1 >= rows.size()) return 0;
  switch (rows[i + 1]) {
    case 'e':
      out += kEscape;
      return 2;
    case 'p':
      out += '|';
      return 2;
    default:
      return 0;
  }
}

}  // namespace

std::string EscapeFieldContent(std::string_view content, QuoteForm form) {
  std::string out;
  if (content.find('"') == std::string_view::npos) {
    AppendProtected(out, content);
  } else {
    AppendProtected(out, EscapeQuotes(content, form));
  }
  return out;
}

void AppendField(std::string& row, std::string_view content, bool quoted, QuoteForm form) {
  if (!quoted && NeedsQuotes(content)) {
    quoted = true;
    form = QuoteForm::Plain;
  }
  if (!quoted) {
    AppendProtected(row, content);
    return;
  }
  row += quotePlaceholder;
  row += EscapeFieldContent(content, form);
  row += quotePlaceholder;
}

void AppendResolvedPlaceholders(std::string& out, std::string_view rows) {
  // Byte-exact: whatever the clean-up did to the characters around a placeholder, "|*|"
  // is a delimiter and every other byte is copied. Runs without an escape byte or a "|" are
  // copied whole (the package text is tens of megabytes at the end of a large run).
  std::size_t i = 0;
  while (i < rows.size()) {
    std::size_t stop = i;
    while (stop < rows.size() && rows[stop] != kEscape && rows[stop] != quotePlaceholder.front()) ++stop;
    out.append(rows, i, stop - i);
    i = stop;
    if (i >= rows.size()) break;
    if (rows[i] == kEscape) {
      if (const std::size_t taken = AppendUnescaped(out, rows, i)) {
        i += taken;
        continue;
      }
    }
    if (rows.substr(i, quotePlaceholder.size()) == quotePlaceholder) {
      out += '"';
      i += quotePlaceholder.size();
      continue;
    }
    out += rows[i++];
  }
}

std::string ResolvePlaceholders(std::string_view rows) {
  std::string out;
  out.reserve(rows.size());
  AppendResolvedPlaceholders(out, rows);
  return out;
}

}  // namespace pelgrane::package
