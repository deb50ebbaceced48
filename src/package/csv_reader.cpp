/*
 * Reads CSV text in one forward pass without backtracking. ReadCsvRecords looks at most one byte
 * ahead through a Cursor, which keeps line and column current as bytes are taken. A malformed byte
 * or an unclosed quote stops the pass; the record being built is dropped, and those completed
 * before it are returned.
 */
#include "package/csv_reader.h"

namespace pelgrane::package {

namespace {

// Walks the text byte by byte, counting lines (LF ends a line) for the positions reported.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  bool Has(std::size_t ahead) const { return pos_ + ahead < text_.size(); }
  char Take() {
    // Does no bounds check, so callers must know that a byte is left.
    const char c = text_[pos_++];
    if (c == '\n') {
      ++line_;
      lineStart_ = pos_;
    }
    return c;
  }
  std::size_t line() const { return line_; }
  CsvReadError ErrorHere(std::string what) const { return {line_, pos_ - lineStart_ + 1, std::move(what)}; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t lineStart_ = 0;
};

}  // namespace

CsvReadResult ReadCsvRecords(std::string_view text) {
  CsvReadResult result;
  Cursor at(text);
  while (!at.AtEnd()) {
    CsvReadRecord record;
    record.line = at.line();
    for (;;) {
      std::string field;
      if (at.Peek() == '"') {
        // Noted before the quote is taken, so an unclosed field is reported where it opens, not at
        // the end of the text.
        const CsvReadError opened = at.ErrorHere("a quoted field that never closes");
        at.Take();
        for (;;) {
          if (at.AtEnd()) {
            result.error = opened;
            return result;
          }
          if (at.Peek() == '"') {
            if (at.Has(1) && at.Peek(1) == '"') {
              field += '"';
              at.Take();
              at.Take();
              continue;
            }
            at.Take();
            break;
          }
          field += at.Take();
        }
      } else {
        while (!at.AtEnd() && at.Peek() != ',' && at.Peek() != '\r') {
          if (at.Peek() == '"') {
            result.error = at.ErrorHere("a quote inside an unquoted field");
            return result;
          }
          if (at.Peek() == '\n') {
            result.error = at.ErrorHere("a line feed without a carriage return");
            return result;
          }
          field += at.Take();
        }
      }
      record.fields.push_back(std::move(field));
      // Tested after the field is stored, so a text ending in a comma keeps its empty last field:
      // a, gives two fields.
      if (at.AtEnd()) break;
      if (at.Peek() == ',') {
        at.Take();
        continue;
      }
      if (at.Peek() == '\r' && at.Has(1) && at.Peek(1) == '\n') {
        at.Take();
        at.Take();
        record.lineEnded = true;
        break;
      }
      // An unquoted field gets here only at a lone CR; after a closing quote other bytes do too,
      // so "a"b fails at column 4.
      result.error =
          at.ErrorHere(at.Peek() == '\r' ? "a carriage return without a line feed" : "text after a closing quote");
      return result;
    }
    result.records.push_back(std::move(record));
  }
  return result;
}

}  // namespace pelgrane::package
