/*
 * Moves whole files between disk and memory as raw bytes; binary mode keeps CR LF unchanged on
 * Windows.
 */
#include "app/whole_file.h"

#include <fstream>
#include <iterator>

namespace pelgrane::app {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  // Some systems let a stream open a directory, so it is ruled out first.
  if (std::filesystem::is_directory(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushed before the state is tested, so errors in writing buffered bytes reach the result.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace pelgrane::app
