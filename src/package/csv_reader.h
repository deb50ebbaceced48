#pragma once
// A strict RFC 4180 reader for package files, with positions: records end with CR LF, a
// quoted field may hold anything with "" standing for one quote, an unquoted field may hold
// no quote, CR or LF. The first malformed byte ends the reading and is reported by its line
// and column, so a checker can say where a file stops reading back.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::package {

struct CsvReadRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;    // 1-based file line where the record begins
  bool lineEnded = false;  // closed by CR LF (only the file's last record may lack it)
};

struct CsvReadError {
  std::size_t line = 0;    // 1-based file line of the offending byte
  std::size_t column = 0;  // 1-based byte position in that line
  std::string what;        // plain English, e.g. "text after a closing quote"
};

struct CsvReadResult {
  std::vector<CsvReadRecord> records;  // every record read before an error
  std::optional<CsvReadError> error;
};

CsvReadResult ReadCsvRecords(std::string_view text);

}  // namespace pelgrane::package
