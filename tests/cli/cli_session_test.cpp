#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_run.h"
#include "support/temp_folder.h"
#include "world/test_world.h"

namespace pelgrane::cli {
namespace {

namespace fs = std::filesystem;

using pelgrane::testing::ReadFile;

class CliSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "home");
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(out_);
    std::fclose(err_);
  }

  void WriteCredentials(const std::string& content, mode_t mode) {
    const fs::path file = root_ / "home" / "credentials";
    std::ofstream(file) << content;
    ::chmod(file.c_str(), mode);
  }

  int Run(CliArguments arguments) {
    arguments.home = (root_ / "home").string();
    ConsoleOutput console(out_, err_, false);
    CliSession session(std::move(arguments), console);
    return session.Run();
  }

  static std::string Captured(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
  }

  pelgrane::testing::TempFolder folder_;
  fs::path root_ = folder_.path();
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

TEST_F(CliSessionTest, CollectsItemsAndExportsTheList) {
  world::TestWorld world(PELGRANE_FIXTURES);
  WriteCredentials("key0012 secretA\nkey0034 secretB\n", 0600);
  CliArguments arguments;
  const std::string base = "http://" + world.HttpHost() + "/collect/item/item.htm?id=";
  arguments.addresses = {base + "101", base + "102"};
  arguments.exportList = (root_ / "list.txt").string();

  EXPECT_EQ(Run(arguments), kExitDone);
  const std::string list = ReadFile(root_ / "list.txt");
  EXPECT_NE(list.find("||101||"), std::string::npos) << list;
  EXPECT_NE(list.find("||102||"), std::string::npos) << list;
  // The log went to stdout as UTF-8 lines; the secrets went nowhere.
  const std::string out = Captured(out_);
  EXPECT_NE(out.find("\n"), std::string::npos);
  EXPECT_EQ(out.find("\r"), std::string::npos);
  EXPECT_EQ((out + Captured(err_)).find("secret"), std::string::npos);
}

TEST_F(CliSessionTest, StartUpFailuresAreUsageErrors) {
  world::TestWorld world(PELGRANE_FIXTURES);
  CliArguments arguments;
  arguments.addresses = {"http://" + world.HttpHost() + "/collect/item/item.htm?id=101"};
  arguments.exportList = (root_ / "list.txt").string();

  // A credentials file that others may read is refused, leaving fewer than two pairs.
  WriteCredentials("key0012 secretA\nkey0034 secretB\n", 0644);
  EXPECT_EQ(Run(arguments), kExitUsage);
  const std::string err = Captured(err_);
  EXPECT_NE(err.find("预定信息 加载失败，请重新启动--"), std::string::npos) << err;
  EXPECT_NE(err.find("credentials"), std::string::npos) << err;
  EXPECT_EQ(err.find("secret"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "list.txt"));
  EXPECT_TRUE(world.Requests().empty());
}

TEST_F(CliSessionTest, NothingCollectedExportsNothing) {
  world::TestWorld world(PELGRANE_FIXTURES);
  WriteCredentials("key0012 secretA\nkey0034 secretB\n", 0600);
  CliArguments arguments;
  arguments.addresses = {"http://" + world.HttpHost() + "/collect/item/not_item.html"};
  arguments.exportList = (root_ / "list.txt").string();
  EXPECT_EQ(Run(arguments), kExitNothingWritten);
  EXPECT_FALSE(fs::exists(root_ / "list.txt"));

  // A list file that cannot be read is a usage error and runs nothing.
  CliArguments import;
  import.listFile = (root_ / "missing.txt").string();
  EXPECT_EQ(Run(import), kExitUsage);
}

}  // namespace
}  // namespace pelgrane::cli
