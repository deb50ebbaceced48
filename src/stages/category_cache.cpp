/*
 * Keeps category texts on disk, one file per cid. CategoryCacheFile turns folder and cid into a
 * path, empty when caching is not possible, and both the reader and the writer accept that empty
 * path and do nothing. A file counts only while it is large enough and young enough.
 */
#include "stages/category_cache.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace pelgrane::stages {

bool IsDecimalCid(std::string_view cid) {
  return !cid.empty() && std::all_of(cid.begin(), cid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::filesystem::path CategoryCacheFile(const std::filesystem::path& folder, std::string_view cid) {
  // Only digits may become a file name, so a cid such as "../x" cannot lead out of the folder.
  if (folder.empty() || !IsDecimalCid(cid)) return {};
  return folder / (std::string(cid) + ".txt");
}

std::optional<std::string> ReadValidCategoryCache(const std::filesystem::path& file,
                                                  std::chrono::system_clock::time_point now) {
  if (file.empty()) return std::nullopt;
  std::error_code error;
  const auto written = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size < kCategoryCacheMinimumBytes) return std::nullopt;
  const auto writtenAt = std::chrono::file_clock::to_sys(written);
  // A file exactly as old as the lifetime still counts, and so does one dated in the future.
  if (writtenAt + kCategoryCacheLifetime < now) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteCategoryCache(const std::filesystem::path& file, std::string_view bytes) {
  if (file.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::filesystem::path partial = file;
  // Written beside the target and renamed afterwards, so a reader does not meet a half-written
  // file under the real name.
  partial += ".part";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(partial, error);
      return false;
    }
  }
  std::filesystem::rename(partial, file, error);
  if (error) std::filesystem::remove(partial, error);
  return !error;
}

}  // namespace pelgrane::stages
