#pragma once
// The package reader of the core (package/csv_reader.h) in the form the tests compare with:
// records of fields, or nothing at all when the text is malformed anywhere.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/csv_reader.h"

namespace pelgrane::package::testing {

using CsvRecord = std::vector<std::string>;

inline std::optional<std::vector<CsvRecord>> ReadCsv(std::string_view text) {
  CsvReadResult read = ReadCsvRecords(text);
  if (read.error) return std::nullopt;
  std::vector<CsvRecord> records;
  records.reserve(read.records.size());
  for (CsvReadRecord& record : read.records) records.push_back(std::move(record.fields));
  return records;
}

}  // namespace pelgrane::package::testing
