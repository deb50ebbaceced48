// Sessions that collect and export the job list, and sessions refused at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_run.h"
#include "support/cli_fixture.h"
#include "support/temp_folder.h"
#include "world/test_world.h"

namespace pelgrane::cli {
namespace {

namespace fs = std::filesystem;

using pelgrane::testing::ReadFile;

using CliSessionTest = pelgrane::testing::CliFixture;

TEST_F(CliSessionTest, CollectsItemsAndExportsTheList) {
  world::TestWorld world(PELGRANE_FIXTURES);
  WriteCredentials("key0012 secretA\nkey0034 secretB\n");
  CliArguments arguments;
  const std::string base = "http://" + world.HttpHost() + "/collect/item/item.htm?id=";
  arguments.addresses = {base + "101", base + "102"};
  arguments.exportList = (root_ / "list.txt").string();

  EXPECT_EQ(RunSession(arguments), kExitDone);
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
  WriteCredentials("key0012 secretA\nkey0034 secretB\n", true);
  EXPECT_EQ(RunSession(arguments), kExitUsage);
  const std::string err = Captured(err_);
  EXPECT_NE(err.find("预定信息 加载失败，请重新启动--"), std::string::npos) << err;
  EXPECT_NE(err.find("credentials"), std::string::npos) << err;
  EXPECT_EQ(err.find("secret"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "list.txt"));
  EXPECT_TRUE(world.Requests().empty());
}

TEST_F(CliSessionTest, NothingCollectedExportsNothing) {
  world::TestWorld world(PELGRANE_FIXTURES);
  WriteCredentials("key0012 secretA\nkey0034 secretB\n");
  CliArguments arguments;
  arguments.addresses = {"http://" + world.HttpHost() + "/collect/item/not_item.html"};
  arguments.exportList = (root_ / "list.txt").string();
  EXPECT_EQ(RunSession(arguments), kExitNothingWritten);
  EXPECT_FALSE(fs::exists(root_ / "list.txt"));

  // A list file that cannot be read is a usage error and runs nothing.
  CliArguments import;
  import.listFile = (root_ / "missing.txt").string();
  EXPECT_EQ(RunSession(import), kExitUsage);
}

}  // namespace
}  // namespace pelgrane::cli
