#pragma once
// A private folder per test for the file replacement tests (platform and package), and a large
// package body to interrupt a write in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "support/unique_temp_folder.h"

namespace pelgrane::testing {

class FileReplaceTest : public ::testing::Test {
 protected:
  using path = std::filesystem::path;

  void SetUp() override {
    folder_ = MakeUniqueTempFolder(std::string("pelgrane-replace-") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
    target_ = folder_ / path(u8"数据包.csv");  // UTF-8 on every system
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string Read(const path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static void Write(const path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  // The folder's entries as UTF-8 names.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(platform::Utf8FromPath(entry.path().filename()));
    }
    return names;
  }

  std::string TargetName() const { return platform::Utf8FromPath(target_.filename()); }

  path folder_;
  path target_;
};

// A large package body: many rows with a GBK title ("宝贝标题"), so that a write is still running
// when it is interrupted.
inline std::string LargeRows(std::size_t rows) {
  std::string text;
  for (std::size_t i = 0; i < rows; ++i) {
    text += "|*|\xB1\xA6\xB1\xB4\xB1\xEA\xCC\xE2" + std::to_string(i) + "|*|,50012345,\"" + std::string(2000, 'x') +
            "\"\r\n";
  }
  return text;
}

}  // namespace pelgrane::testing
