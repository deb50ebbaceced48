#pragma once
// A small INI document that behaves like the Windows profile-string functions:
// section and key names match ignoring ASCII letter case, values are read with
// surrounding blanks and one pair of matching quotes removed, and a write changes only
// the one line it concerns — every other line, comment and unknown key stays as it was.
//
// Content is bytes (GBK for options.ini, UTF-8 for deployment.ini). Only ASCII bytes
// below 0x40 ('=', ';', CR, LF, blanks) and the brackets of section lines are
// structural; '=' can never be the second byte of a GBK character, and section and key
// names are ASCII, so GBK values pass through untouched.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::app {

class IniDocument {
 public:
  IniDocument() = default;
  // Accepts CR LF or LF line ends; lines written later use CR LF when the text had any
  // CR LF (or was empty), LF otherwise.
  static IniDocument Parse(std::string_view text);

  // The value of the first `key` in the first section named `section`.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // The 1-based line of the entry Get reads, for messages that name where a value is.
  std::optional<std::size_t> LineOf(std::string_view section, std::string_view key) const;

  // Replaces the value of an existing key in place; otherwise adds "key=value" after the
  // last entry of the section, or appends a new section at the end. A value is one line:
  // each line break in it (CR LF, CR or LF) is written as one blank, so no value can add
  // lines, keys or sections to the file.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  std::string Serialize() const;

 private:
  struct Line {
    std::string text;
  };
  std::optional<std::size_t> FindKey(std::string_view section, std::string_view key) const;

  std::vector<Line> lines_;
  std::string lineEnd_ = "\r\n";
  bool endsWithLineEnd_ = true;
};

}  // namespace pelgrane::app
