/*
 * Reads and writes single INI keys by parsing the whole file on each call; nothing is cached, so a
 * call works from what is on disk at that moment.
 */
#include "app/profile_strings.h"

#include "app/ini_document.h"
#include "app/whole_file.h"

namespace pelgrane::app {

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view fallback) {
  const auto bytes = ReadWholeFile(file);
  // An unreadable file gives the fallback too, not just a missing one.
  if (!bytes) return std::string(fallback);
  const auto value = IniDocument::Parse(*bytes).Get(section, key);
  return value ? *value : std::string(fallback);
}

bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value) {
  const auto bytes = ReadWholeFile(file);
  std::error_code error;
  // A file that exists but cannot be read must not be replaced by a one-key file.
  if (!bytes && std::filesystem::exists(file, error)) return false;
  // A missing file counts as empty text, so the first write starts a new document.
  IniDocument document = IniDocument::Parse(bytes ? *bytes : std::string());
  document.Set(section, key, value);
  return WriteWholeFile(file, document.Serialize());
}

}  // namespace pelgrane::app
