#pragma once
// A private folder per test for writing the package at the end of a run, with the log lines
// the writer gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "package/package_writer.h"
#include "support/unique_temp_folder.h"

namespace pelgrane::package {

class WritePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = pelgrane::testing::MakeUniqueTempFolder(
        std::string("pelgrane-run-end-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  std::filesystem::path folder_;
  std::vector<std::string> lines_;
  PackageLogLine Log() {
    return [this](const std::string& line) { lines_.push_back(line); };
  }
};

// The system's text for a package path that names a folder (POSIX: EISDIR from the rename;
// Windows: the move's ERROR_ACCESS_DENIED).
std::string FolderInTheWayReason();

}  // namespace pelgrane::package
