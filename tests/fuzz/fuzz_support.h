#pragma once
// Shared pieces of the fuzz programs: splitting one input into several documents, a check
// that aborts with a message (so libFuzzer keeps the input), and the package-file oracle:
// every composed file reads back with a strict RFC 4180 reader, row for row, at its width.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "package/csv_headers.h"
#include "package/package_file.h"
#include "package/rfc4180_reader.h"

namespace pelgrane::fuzz {

// The line that separates the documents of one input; seed files are fixtures joined by it.
inline constexpr std::string_view kPartSeparator = "\n--8<--\n";

// The input cut at each separator; missing parts are empty.
inline std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const std::size_t at = rest.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kPartSeparator.size());
  }
  parts.emplace_back(rest);
  parts.resize(count);
  return parts;
}

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// The composed file of `rows` (rendered rows, `rowCount` of them) must read back as the
// header lines and then exactly `rowCount` records of the layout's width.
inline void CheckPackageFile(const std::string& rows, std::size_t rowCount, int formatVersion) {
  const std::string file = package::ComposePackageFile(rows, formatVersion);
  const auto records = package::testing::ReadCsv(file);
  Check(records.has_value(), "package file is not RFC 4180");
  const std::size_t headerLines = formatVersion == 4 ? 1 : 3;
  const std::size_t width = formatVersion == 4 ? package::kColumnCount4 : package::kColumnCount5;
  Check(records->size() == headerLines + rowCount, "package file has the wrong number of records");
  for (std::size_t i = headerLines; i < records->size(); ++i) {
    Check((*records)[i].size() == width, "package row has the wrong number of fields");
  }
}

}  // namespace pelgrane::fuzz
