// Clearing a cut-short run's pictures: only files the journal says its runs wrote, that no
// restored row lists, in the form the run names them; never anything else the folder holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/picture_leftovers.h"
#include "support/temp_folder.h"

namespace pelgrane::engine {
namespace {

TEST(PictureLeftoversTest, OnlyTheRunsOwnUnlistedPicturesGo) {
  const std::string listed = "0123456789abcdef0123456789abcdef";
  const std::string stray = "fedcba9876543210fedcba9876543210";
  const struct {
    const char* file;
    bool recorded;  // the journal names it as one of its runs' pictures
    bool stays;
  } cases[] = {
      {"0123456789abcdef0123456789abcdef.tbi", true, true},   // a restored row lists it
      {"fedcba9876543210fedcba9876543210.tbi", true, false},  // the run's, unlisted: a leftover
      {"00112233445566778899aabbccddeeff.tbi", false, true},  // an earlier package's, never the run's
      {"logo.tbi", false, true},
      {"0123456789abcdef0123456789abcde.tbi", false, true},   // 31 characters
      {"0123456789abcdef0123456789abcdeg.tbi", false, true},  // 32, not all hex
      {"fedcba9876543210fedcba9876543210.jpg", false, true},  // the stray's name, another kind
  };
  pelgrane::testing::TempFolder root;
  const std::filesystem::path pictures = root.path() / "pkg";
  std::filesystem::create_directories(pictures);
  std::vector<std::string> written;
  for (const auto& c : cases) {
    std::ofstream(pictures / c.file, std::ios::binary) << "bytes";
    if (c.recorded) written.push_back(std::filesystem::path(c.file).stem().string());
  }
  // Records that are not the run's form never name a file, even when one is there by that name.
  written.push_back("logo");
  written.push_back("0123456789abcdef0123456789abcdeg");
  written.push_back("../outside");
  std::ofstream(root.path() / "outside.tbi", std::ios::binary) << "not the run's";
  const std::vector<std::string> rows = {"\"title\",\"" + listed + ":1:0:|;\"\r\n"};

  EXPECT_EQ(RemoveUnlistedTbiPictures(pictures, written, rows), 1);
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(pictures / c.file), c.stays) << c.file;
  EXPECT_TRUE(std::filesystem::exists(root.path() / "outside.tbi"));
  EXPECT_EQ(RemoveUnlistedTbiPictures(root.path() / "missing", {stray}, rows), 0);
}

}  // namespace
}  // namespace pelgrane::engine
