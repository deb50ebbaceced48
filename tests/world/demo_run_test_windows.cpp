// The demo as a Windows user runs it without the shell script: pelgrane-world.exe serves the demo
// shop and writes the demo program folder, pelgrane-cli.exe copies the shop into a package, and
// the package checker finds it clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "package/rfc4180_reader.h"
#include "platform/private_file.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "world/demo_shop.h"

namespace pelgrane::world {
namespace {

namespace fs = std::filesystem;
using pelgrane::testing::ChildProcess;
using pelgrane::testing::ReadFile;

TEST(DemoRun, TheCommandLineWritesTheDemoShopsPackage) {
  pelgrane::testing::TempFolder folder;
  const fs::path home = folder.path() / "demo-home";
  ChildProcess world(PELGRANE_WORLD_EXE, {"--demo", "--demo-home", home.string(), "--fixtures", PELGRANE_FIXTURES});
  ASSERT_TRUE(world.started());
  std::string shop;
  for (std::string line; shop.empty() && world.ReadLine(line);) {
    if (line.rfind("shop ", 0) == 0) shop = line.substr(5);
  }
  ASSERT_FALSE(shop.empty()) << "the world printed no shop address";

  // The demo credentials pass the owner-only check the program makes on them.
  const platform::PrivateFileRead credentials = platform::ReadPrivateFile(home / "credentials");
  EXPECT_EQ(credentials.status, platform::PrivateFileStatus::Read) << credentials.reason;
  EXPECT_EQ(credentials.content, kDemoCredentials);

  const fs::path package = home / "packages" / "demo-shop.csv";
  {
    ChildProcess cli(PELGRANE_CLI_PROGRAM, {"--home", home.string(), "--mode", "shop", "--out", package.string(), shop},
                     folder.path() / "err.txt", folder.path() / "out.txt");
    ASSERT_EQ(cli.Wait(), 0) << ReadFile(folder.path() / "err.txt");
  }
  const auto records = package::testing::ReadCsv(ReadFile(package));
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 3 + DemoItems().size());
  std::size_t idColumn = 0;
  while (idColumn < (*records)[1].size() && (*records)[1][idColumn] != "num_id") ++idColumn;
  std::set<std::string> ids;
  for (std::size_t r = 3; r < records->size(); ++r) {
    ASSERT_EQ((*records)[r].size(), 50u) << "row " << r;
    ids.insert((*records)[r].at(idColumn));
  }
  std::set<std::string> demoIds;
  for (const DemoItem& item : DemoItems()) demoIds.insert(item.id);
  EXPECT_EQ(ids, demoIds);

  ChildProcess check(PELGRANE_CLI_PROGRAM, {"--check", package.string()}, folder.path() / "check.txt",
                     folder.path() / "check.txt");
  EXPECT_EQ(check.Wait(), 0) << ReadFile(folder.path() / "check.txt");
  world.Terminate();
  world.Wait();
}

}  // namespace
}  // namespace pelgrane::world
