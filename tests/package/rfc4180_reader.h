#pragma once
// A strict RFC 4180 reader for checking package files: records end with CR LF, a quoted
// field may hold anything with "" standing for one quote, an unquoted field may hold no
// quote, CR or LF. Anything else is malformed and gives no result.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::package::testing {

using CsvRecord = std::vector<std::string>;

inline std::optional<std::vector<CsvRecord>> ReadCsv(std::string_view text) {
    std::vector<CsvRecord> records;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        CsvRecord record;
        for (;;) {
            std::string field;
            if (i < n && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= n) return std::nullopt;  // unterminated quoted field
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
            } else {
                while (i < n && text[i] != ',' && text[i] != '\r') {
                    if (text[i] == '"' || text[i] == '\n') return std::nullopt;
                    field += text[i++];
                }
            }
            record.push_back(std::move(field));
            if (i == n) break;
            if (text[i] == ',') {
                ++i;
                continue;
            }
            if (text.substr(i, 2) == "\r\n") {
                i += 2;
                break;
            }
            return std::nullopt;  // text after a closing quote, or a lone CR
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace pelgrane::package::testing
