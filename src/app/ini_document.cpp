/*
 * Holds a document as its lines of text and finds sections and keys by rereading those lines on
 * each call, so there is no index to keep in step. Parse splits the text and notes its line-end
 * style and whether the last line was terminated; Serialize joins the lines again from these, so
 * mixed line ends come out as one style. Get and LineOf share FindKey, while Set does its own
 * search because it also needs the place for a new entry.
 */
#include "app/ini_document.h"

#include <algorithm>

namespace pelgrane::app {

namespace {

bool IsIniBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimIniBlanks(std::string_view text) {
  while (!text.empty() && IsIniBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsIniBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // This form of std::equal takes both ends, so texts of different length do not match and a
  // prefix is not enough.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The name of a section line "[name]", or nothing for other lines.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = TrimIniBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  // A missing ']' is tolerated: "[pacing" names pacing. Text after the bracket is ignored.
  const std::size_t close = line.find(']');
  if (close != std::string_view::npos) line = line.substr(0, close);
  return TrimIniBlanks(line);
}

struct KeyLine {
  std::string_view key;
  std::string_view rawValue;
};

std::optional<KeyLine> KeyOf(std::string_view line) {
  // The first '=' splits, so a value may hold more of them: "a=b=c" gives key a and value b=c.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = TrimIniBlanks(line.substr(0, equals));
  if (key.empty() || key.front() == ';') return std::nullopt;
  return KeyLine{key, line.substr(equals + 1)};
}

std::string CleanValue(std::string_view raw) {
  raw = TrimIniBlanks(raw);
  // The size test keeps a lone quote from counting as both ends of a pair. Blanks inside the
  // quotes survive, since trimming happens before the quotes are removed.
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    raw.remove_prefix(1);
    raw.remove_suffix(1);
  }
  return std::string(raw);
}

// The value as one line: CR LF, CR and LF each become one blank.
std::string OneLine(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' || value[i] == '\n') {
      if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += value[i];
    }
  }
  return out;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  const bool anyCrLf = text.find("\r\n") != std::string_view::npos;
  document.lineEnd_ = (anyCrLf || text.empty()) ? "\r\n" : "\n";
  // The texts "a\nb" and "a\nb\n" both give two lines; this flag is what lets Serialize tell them
  // apart.
  document.endsWithLineEnd_ = text.empty() || text.back() == '\n';
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Serialize adds lineEnd_ itself, so a CR kept here would be written twice in a CR LF
    // document.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    document.lines_.push_back({std::string(line)});
    start = last ? text.size() : end + 1;
  }
  return document;
}

std::optional<std::size_t> IniDocument::FindKey(std::string_view section, std::string_view key) const {
  bool inSection = false;
  bool seenSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (const auto name = SectionOf(lines_[i].text)) {
      // Only the first section of that name counts, as with the profile functions.
      if (inSection) return std::nullopt;
      inSection = !seenSection && EqualsIgnoringAsciiCase(*name, section);
      seenSection = seenSection || inSection;
      continue;
    }
    if (!inSection) continue;
    if (const auto entry = KeyOf(lines_[i].text); entry && EqualsIgnoringAsciiCase(entry->key, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const std::optional<std::size_t> line = FindKey(section, key);
  if (!line) return std::nullopt;
  // FindKey returns only lines that KeyOf accepts, so the result can be dereferenced.
  return CleanValue(KeyOf(lines_[*line].text)->rawValue);
}

std::optional<std::size_t> IniDocument::LineOf(std::string_view section, std::string_view key) const {
  const std::optional<std::size_t> line = FindKey(section, key);
  if (!line) return std::nullopt;
  return *line + 1;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string newLine = std::string(key) + "=" + OneLine(value);
  // The line count stands for "section not found".
  std::size_t sectionLine = lines_.size();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (const auto name = SectionOf(lines_[i].text); name && EqualsIgnoringAsciiCase(*name, section)) {
      sectionLine = i;
      break;
    }
  }
  if (sectionLine == lines_.size()) {
    lines_.push_back({"[" + std::string(section) + "]"});
    lines_.push_back({std::move(newLine)});
    endsWithLineEnd_ = true;
    return;
  }
  // Moves to just after the last non-blank line of the section, comments included, so blank lines
  // before the next section stay below the new entry. With the section at index 0, another key at
  // 1, a blank at 2 and the next section at 3, it ends as 2.
  std::size_t insertAt = sectionLine + 1;
  for (std::size_t i = sectionLine + 1; i < lines_.size(); ++i) {
    if (SectionOf(lines_[i].text)) break;
    if (const auto entry = KeyOf(lines_[i].text); entry && EqualsIgnoringAsciiCase(entry->key, key)) {
      lines_[i].text = std::move(newLine);
      return;
    }
    if (!TrimIniBlanks(lines_[i].text).empty()) insertAt = i + 1;
  }
  // Compared before the insert changes the size: an entry that becomes the last line gets a line
  // end.
  if (insertAt == lines_.size()) endsWithLineEnd_ = true;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), {std::move(newLine)});
}

std::string IniDocument::Serialize() const {
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i].text;
    if (i + 1 < lines_.size() || endsWithLineEnd_) text += lineEnd_;
  }
  return text;
}

}  // namespace pelgrane::app
