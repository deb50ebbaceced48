/*
 * Unpacks ZIP and gzip answers held in memory, through libzip and zlib. Both functions refuse
 * empty input, hand the opened library object to a unique_ptr so that each later return releases
 * it, and gather the output in pieces of at most 64 KiB, testing the cap before each append. A
 * failure at any step gives nullopt, so a caller never gets half a text; an empty string is a
 * real, empty result.
 */
#include "stages/compressed_answers.h"

#include <zip.h>
#include <zlib.h>

#include <memory>

namespace pelgrane::stages {

std::optional<std::string> ZipMemberByPlainName(std::string_view archive, std::string_view plainName, std::size_t cap) {
  if (archive.empty()) return std::nullopt;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the bytes with the caller: libzip reads them in place, so `archive` must stay
  // alive until the handle is discarded.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    return std::nullopt;
  }
  zip_t* opened = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (opened == nullptr) {
    // An open that fails does not take the source over, so it is freed here; after a successful
    // open the archive handle owns it.
    zip_source_free(source);
    return std::nullopt;
  }
  const std::unique_ptr<zip_t, decltype(&zip_discard)> zip(opened, &zip_discard);

  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* rawName = zip_get_name(zip.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    if (rawName == nullptr) continue;
    const std::string_view name(rawName);
    const std::size_t slash = name.find_last_of("/\\");
    // "props\50.txt" and "a/b/50.txt" both compare as "50.txt"; a folder entry ending in a slash
    // compares as an empty name.
    const std::string_view plain = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (plain != plainName) continue;

    zip_file_t* file = zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0);
    // The first matching name decides: if it cannot be opened or read, or is too large, no later
    // member is tried.
    if (file == nullptr) return std::nullopt;
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> member(file, &zip_fclose);
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
      const zip_int64_t read = zip_fread(member.get(), buffer, sizeof buffer);
      if (read < 0) return std::nullopt;
      if (read == 0) break;
      if (bytes.size() + static_cast<std::size_t>(read) > cap) return std::nullopt;
      bytes.append(buffer, static_cast<std::size_t>(read));
    }
    return bytes;
  }
  return std::nullopt;
}

std::optional<std::string> InflateGzip(std::string_view packed, std::size_t cap) {
  if (packed.empty()) return std::nullopt;
  z_stream stream{};
  // Adding 16 to the window bits makes zlib accept a gzip header only, not a bare zlib stream.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  const std::unique_ptr<z_stream, decltype(&inflateEnd)> guard(&stream, &inflateEnd);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  char buffer[64 * 1024];
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return std::nullopt;
    const std::size_t produced = sizeof buffer - stream.avail_out;
    if (out.size() + produced > cap) return std::nullopt;
    out.append(buffer, produced);
    // Only the end mark makes the text complete; bytes after the first gzip stream are ignored.
    if (status == Z_STREAM_END) return out;
    if (produced == 0 && stream.avail_in == 0) return std::nullopt;  // truncated stream
  }
}

}  // namespace pelgrane::stages
