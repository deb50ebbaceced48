#pragma once
// A private folder per test for the package file replacement tests, and a large package.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "support/unique_temp_folder.h"
#include "text/charset.h"

namespace pelgrane::package {

namespace fs = std::filesystem;

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = pelgrane::testing::MakeUniqueTempFolder(
        std::string("pelgrane-replace-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
    target_ = folder_ / fs::path(u8"数据包.csv");  // UTF-8 on every system
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The folder's entries as UTF-8 names.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(platform::Utf8FromPath(entry.path().filename()));
    return names;
  }

  std::string TargetName() const { return platform::Utf8FromPath(target_.filename()); }

  fs::path folder_;
  fs::path target_;
};

// A large package: many rows, so that a write is still running when it is interrupted.
inline std::string LargeRows(std::size_t rows) {
  std::string text;
  for (std::size_t i = 0; i < rows; ++i) {
    text += "|*|" + text::Utf8ToGbk("宝贝标题") + std::to_string(i) + "|*|,50012345,\"" +
            std::string(2000, 'x') + "\"\r\n";
  }
  return text;
}

}  // namespace pelgrane::package
