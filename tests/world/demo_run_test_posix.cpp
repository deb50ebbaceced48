// The README's run command with no arguments on a machine without a display: scripts/run.sh
// starts the demo shop, prepares the demo program folder, runs the command line on the shop and
// prints where the package is; the world stops when the run ends. The programs are the ones
// of this build (PELGRANE_SKIP_BUILD), so the test neither installs nor builds anything.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "package/rfc4180_reader.h"
#include "support/temp_folder.h"
#include "text/charset.h"
#include "world/demo_shop.h"

namespace pelgrane::world {
namespace {

namespace fs = std::filesystem;
using pelgrane::testing::ReadFile;

struct RunResult {
  int status = -1;
  std::string out;
};

RunResult RunDemoWithoutDisplay(const fs::path& demoHome, const fs::path& errFile) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY PELGRANE_SKIP_BUILD=1 BUILD_DIR='" +
                              std::string(PELGRANE_BUILD_DIR) + "' PELGRANE_DEMO_HOME='" + demoHome.string() + "' '" +
                              PELGRANE_SOURCE_DIR + "/scripts/run.sh' 2>'" + errFile.string() + "'";
  RunResult result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

// The value after "PREFIX" on the first line starting with it.
std::string LineValue(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "";
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

TEST(DemoRun, WithoutADisplayTheCommandLineWritesTheDemoShopsPackage) {
  pelgrane::testing::TempFolder folder;
  const fs::path home = folder.path() / "demo-home";
  const RunResult run = RunDemoWithoutDisplay(home, folder.path() / "err.txt");
  ASSERT_EQ(run.status, 0) << run.out << ReadFile(folder.path() / "err.txt");

  // The demo program folder: credentials for the owner only, every host on the world.
  struct stat info {};
  ASSERT_EQ(::stat((home / "credentials").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(home / "credentials"), kDemoCredentials);
  const std::string deployment = ReadFile(home / "deployment.ini");
  EXPECT_NE(deployment.find("caFile=/"), std::string::npos) << deployment;
  EXPECT_NE(deployment.find("itemAddressPrefix=http://127.0.0.1:"), std::string::npos) << deployment;

  // The package the run names: the 5.x layout, one row of 50 fields per demo item.
  const std::string packagePath = LineValue(run.out, "Package: ");
  ASSERT_FALSE(packagePath.empty()) << run.out;
  EXPECT_EQ(fs::path(packagePath).parent_path().parent_path(), home);
  const auto records = package::testing::ReadCsv(ReadFile(packagePath));
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(records->size(), 3 + DemoItems().size());
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < (*records)[1].size(); ++i) column[(*records)[1][i]] = i;
  ASSERT_TRUE(column.count("num_id") && column.count("skuProps") && column.count("foodparame") &&
              column.count("description"));

  std::set<std::string> ids;
  std::set<std::string> titles;
  int withSkus = 0;
  int food = 0;
  int localDescriptionPictures = 0;
  for (std::size_t r = 3; r < records->size(); ++r) {
    const auto& row = (*records)[r];
    ASSERT_EQ(row.size(), 50u) << "row " << r;
    ids.insert(row[column["num_id"]]);
    titles.insert(row[column["title"]]);
    withSkus += !row[column["skuProps"]].empty();
    food += !row[column["foodparame"]].empty();
    const std::string& description = row[column["description"]];
    const std::size_t at = description.find("src=\"file://");
    if (at != std::string::npos) {
      const std::size_t start = at + 12;
      // The package names it in GBK; the folder on disk is named in UTF-8.
      const std::string picture = text::GbkToUtf8(description.substr(start, description.find('"', start) - start));
      EXPECT_TRUE(fs::exists(picture)) << picture;
      ++localDescriptionPictures;
    }
  }
  std::set<std::string> demoIds;
  for (const DemoItem& item : DemoItems()) demoIds.insert(item.id);
  EXPECT_EQ(ids, demoIds);
  EXPECT_EQ(titles.size(), DemoItems().size()) << "every demo item has its own title";
  EXPECT_GT(withSkus, 0);
  EXPECT_GT(food, 0);
  EXPECT_GT(localDescriptionPictures, 0);

  // The package checker finds the demo package clean.
  const std::string check = "'" + std::string(PELGRANE_BUILD_DIR) + "/src/cli/pelgrane-cli' --check '" + packagePath +
                            "' >'" + (folder.path() / "check.txt").string() + "' 2>&1";
  const int checked = std::system(check.c_str());
  EXPECT_TRUE(WIFEXITED(checked) && WEXITSTATUS(checked) == 0) << ReadFile(folder.path() / "check.txt");

  // The world stopped with the run.
  const std::string http = LineValue(ReadFile(home / "world.txt"), "http 127.0.0.1:");
  ASSERT_FALSE(http.empty());
  EXPECT_FALSE(Accepts(std::stoi(http)));
}

}  // namespace
}  // namespace pelgrane::world
