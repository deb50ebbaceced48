#pragma once
// The two packed answers of the category services: the maker's ZIP archive, of which only the
// member with a given plain file name is taken (read in memory, so no member path ever becomes
// a file path), and the lookup service's gzip text. Both stop at a size cap, so that a
// decompression bomb gives nothing instead of exhausting memory.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelgrane::stages {

inline constexpr std::size_t kCategoryDataCap = 64u * 1024u * 1024u;

// The bytes of the first file member whose name without any folder part equals `plainName`;
// nothing when the archive is broken, lacks it, or the member exceeds `cap` bytes.
std::optional<std::string> ZipMemberByPlainName(std::string_view archive, std::string_view plainName,
                                                std::size_t cap = kCategoryDataCap);

// The gzip stream inflated; nothing when it is not gzip, is broken, or inflates past `cap`.
std::optional<std::string> InflateGzip(std::string_view packed, std::size_t cap = kCategoryDataCap);

}  // namespace pelgrane::stages
