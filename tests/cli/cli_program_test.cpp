// The pelgrane-cli program as scripts see it: what goes to stdout and stderr, and the exit
// status, for --help, --version, --check and bad usage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package/csv_headers.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace pelgrane::cli {
namespace {

namespace fs = std::filesystem;
using pelgrane::testing::ReadFile;

// Starts the real program as a child process for each case and compares its exit status, stdout
// and stderr with what a script would rely on. Run sends the two streams to files in the test's
// own temporary folder, waits for the end and returns status and texts together. Each run writes
// to the same two file names, so a result is read into memory before the next run starts.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

class CliProgramTest : public ::testing::Test {
 protected:
  // Runs the program with `args` (no shell), its streams into files.
  ProgramRun Run(std::vector<std::string> args) {
    const fs::path out = root_ / "out.txt", err = root_ / "err.txt";
    ProgramRun run;
    {
      // The inner scope ends the ChildProcess object before its output files are read.
      pelgrane::testing::ChildProcess program(PELGRANE_CLI_PROGRAM, args, err, out);
      run.status = program.Wait();
    }
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
  }

  // Must stay declared before root_, whose initialiser calls folder_.path(): members are
  // initialised in the order of their declaration.
  pelgrane::testing::TempFolder folder_;
  fs::path root_ = folder_.path();
};

TEST_F(CliProgramTest, HelpShowsEveryOptionWithAnExampleAndVersionTheVersion) {
  const ProgramRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option :
       {"--home", "--mode", "--pages", "--list", "--export-list", "--format", "--out", "--resume", "--check"}) {
    // The line break and indent tie the match to the option's own entry, and the blank after the
    // name keeps a longer option from matching.
    EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option << "\n" << help.out;
    EXPECT_NE(help.out.find(std::string("Example: ") + option + " "), std::string::npos) << option;
  }
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos);
  EXPECT_NE(help.out.find("3 blocked"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("4 every item failed"), std::string::npos) << help.out;

  const ProgramRun version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Pelgrane V3.58\n");
}

TEST_F(CliProgramTest, BadUsageNamesItselfOnStderrAndExits2) {
  // `named` is the piece of the message that points at the mistake: the option, its quoted bad
  // value, or the plain statement for an empty command line.
  const struct {
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {{"--bogus", "x"}, "--bogus"},
      {{"--format", "6", "x"}, "--format: \"6\""},
      {{"--mode", "all", "x"}, "--mode: \"all\""},
      {{"--pages", "3to9", "x"}, "--pages: \"3to9\""},
      {{"--out"}, "--out"},
      {{"--check", "p.csv", "--out", "x.csv"}, "--check"},
      {{}, "nothing to do"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, 2) << c.named;
    EXPECT_EQ(run.out, "") << c.named;
    // rfind from position 0 can match only at the start, so this tests that the message begins
    // with the program's name.
    EXPECT_EQ(run.err.rfind("pelgrane-cli: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

TEST_F(CliProgramTest, CheckExitsByWhatItFinds) {
  const fs::path clean = root_ / "clean.csv", faulty = root_ / "faulty.csv";
  std::ofstream(clean, std::ios::binary) << package::header5;
  // The header takes up records 1 to 3, so this row is record 4. It has 2 of 50 fields, and the
  // report names the first column it lacks, column 3.
  std::ofstream(faulty, std::ios::binary) << package::header5 << "\"t\",1\r\n";

  const ProgramRun good = Run({"--check", clean.string()});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, clean.string() + ": clean (5.x layout, 0 item rows, 0 pictures)\n");

  const ProgramRun bad = Run({"--check", faulty.string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, faulty.string() + ": row 4, column 3 (seller_cids): 2 fields where the 5.x layout has 50\n" +
                         faulty.string() + ": 1 fault\n");

  const ProgramRun missing = Run({"--check", (root_ / "none.csv").string()});
  // A file that cannot be read gives 2, apart from the 1 for a file with faults, so a script can
  // tell them apart.
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.csv"), std::string::npos);
}

}  // namespace
}  // namespace pelgrane::cli
