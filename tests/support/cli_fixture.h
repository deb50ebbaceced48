#pragma once
// What the command-line tests share: a private home folder with the deployment settings and
// credentials a session starts from, stdout and stderr captured in temporary files, and
// sessions run in this process.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "cli/cli_run.h"
#include "support/owner_only_file.h"
#include "support/temp_folder.h"
#include "world/test_world.h"

namespace pelgrane::testing {

class CliFixture : public ::testing::Test {
 protected:
  CliFixture() {
    std::filesystem::create_directories(home_);
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  // After the derived fixture's members (its world) are gone.
  ~CliFixture() override {
    std::fclose(out_);
    std::fclose(err_);
  }

  // deployment.ini pointing every item host at `world`, the item pages at `itemPath` + "?id=";
  // `moreEndpoints` are further lines of [endpoints], `moreSections` come after [network].
  void WriteDeployment(const world::TestWorld& world, const std::string& itemPath,
                       const std::string& moreEndpoints = "", const std::string& moreSections = "") {
    const std::string host = world.HttpHost();
    std::ofstream(home_ / "deployment.ini")
        << "[endpoints]\ntaobaoItemHost=" << host
        << "\ntmallDetailHost=detail.test\nstockDocumentHost=" << world.HttpsHost() << "\nmobileDetailHost=" << host
        << "\nitemAddressPrefix=http://" << host << itemPath << "?id=\n"
        << moreEndpoints << "[network]\ncaFile=" << world.CaFile() << "\n"
        << moreSections;
  }

  // The credentials file, owner-only the way this system has it, or readable by others (which a
  // session refuses).
  void WriteCredentials(const std::string& content = "first88 secretOne\nsecond88 secretTwo\n",
                        bool openToOthers = false) {
    const std::filesystem::path file = home_ / "credentials";
    std::ofstream(file, std::ios::binary) << content;
    EXPECT_TRUE(openToOthers ? pelgrane::testing::WaysToOpenToOthers().front().apply(file)
                             : pelgrane::testing::MakeOwnerOnly(file));
  }

  // Arguments of a session in the home folder.
  cli::CliArguments Arguments() const {
    cli::CliArguments arguments;
    arguments.home = home_.string();
    return arguments;
  }

  // A whole session in the home folder, its output into the captured streams; its exit status.
  int RunSession(cli::CliArguments arguments, bool progressBar = false) {
    arguments.home = home_.string();
    cli::ConsoleOutput console(out_, err_, progressBar);
    cli::CliSession session(std::move(arguments), console);
    return session.Run();
  }

  // The item ids of a list file the session wrote ("title||id||…" a line), each as often as listed.
  std::multiset<std::string> IdsInList(const std::filesystem::path& listFile) const {
    std::multiset<std::string> ids;
    std::istringstream lines(ReadFile(listFile));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t from = line.find("||");
      if (from != std::string::npos) ids.insert(line.substr(from + 2, line.find("||", from + 2) - from - 2));
    }
    return ids;
  }

  // Everything written to a captured stream so far.
  static std::string Captured(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
  }

  TempFolder folder_;
  std::filesystem::path root_ = folder_.path();
  std::filesystem::path home_ = root_ / "home";
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

}  // namespace pelgrane::testing
