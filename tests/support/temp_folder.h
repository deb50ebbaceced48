#pragma once
// Shared test helpers: a private temporary folder, whole-file reads and GBK literals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/unique_temp_folder.h"
#include "text/charset.h"

namespace pelgrane::testing {

inline std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() : path_(MakeUniqueTempFolder("pelgrane-test-")) {}
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The file's bytes, or "<missing>" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace pelgrane::testing
