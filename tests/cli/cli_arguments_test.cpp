/*
 * Checks the command line parser and the text helpers for the console. ParseCliArguments returns
 * the arguments together with an error text that is empty on success, so the tests look at the
 * error first and then at the fields.
 */
#include <gtest/gtest.h>

#include "cli/cli_arguments.h"
#include "cli/console_output.h"

namespace pelgrane::cli {
namespace {

// A command line that must be refused, with the beginning of the message it must give; the rest of
// the message is left open.
struct BadCase {
  std::vector<std::string> args;
  std::string errorStart;
};

TEST(CliArguments, ReadsEveryOption) {
  // --resume takes no value, so the text after it is read as an address.
  const ParseResult r = ParseCliArguments({"--home", "/h", "--mode", "shop", "--pages", "3-20", "--format", "4",
                                           "--out", "/o/p.csv", "--export-list", "/o/l.txt", "--resume", "http://s/"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.arguments.home, "/h");
  EXPECT_EQ(r.arguments.mode, collect::CollectMode::Shop);
  // ASSERT, because the page range is optional and is dereferenced below.
  ASSERT_TRUE(r.arguments.pages);
  EXPECT_EQ(r.arguments.pages->start, 3);
  EXPECT_EQ(r.arguments.pages->end, 20);
  EXPECT_EQ(r.arguments.formatVersion, 4);
  EXPECT_EQ(r.arguments.out, "/o/p.csv");
  EXPECT_EQ(r.arguments.exportList, "/o/l.txt");
  EXPECT_TRUE(r.arguments.resume);
  EXPECT_EQ(r.arguments.addresses, std::vector<std::string>{"http://s/"});

  // After "--" nothing is read as an option, so "-b" becomes an address. The same call shows the
  // defaults: single item mode and no resume.
  const ParseResult items = ParseCliArguments({"a", "--", "-b"});
  EXPECT_EQ(items.error, "");
  EXPECT_EQ(items.arguments.mode, collect::CollectMode::SingleItem);
  EXPECT_FALSE(items.arguments.resume);
  EXPECT_EQ(items.arguments.addresses, (std::vector<std::string>{"a", "-b"}));
}

TEST(CliArguments, RefusesBadUsage) {
  // The table covers wrong values, missing or unknown options, and options that cannot go
  // together. The check mode accepts neither an address nor --resume, and an empty file name
  // counts as not given.
  const std::vector<BadCase> cases = {
      {{}, "nothing to do"},
      {{"--mode", "all", "x"}, "--mode: \"all\" is not item, list or shop"},
      {{"--format", "6", "x"}, "--format: \"6\" is not 4 or 5"},
      {{"--pages", "7", "x"}, "--pages: \"7\" is not a page range"},
      {{"--out"}, "--out: 1 required FILE.csv missing"},
      {{"--bogus", "x"}, "The following argument was not expected: --bogus"},
      {{"--list", "l.txt", "x"}, "give either"},
      {{"--mode", "list", "a", "b"}, "list and shop mode take one address"},
      {{"--check", "p.csv", "a"}, "ADDRESS excludes --check"},
      {{"--check", "p.csv", "--resume"}, "--resume excludes --check"},
      {{"--check", ""}, "--check: give the package file"},
  };
  for (const BadCase& c : cases) {
    const ParseResult r = ParseCliArguments(c.args);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(r.error.rfind(c.errorStart, 0), 0u) << "got: " << r.error;
  }
}

TEST(CliArguments, CheckHelpVersionAndRepeatedOptions) {
  const ParseResult check = ParseCliArguments({"--check", "/p/package.csv"});
  EXPECT_EQ(check.error, "");
  EXPECT_EQ(check.arguments.checkPackage, "/p/package.csv");
  EXPECT_TRUE(ParseCliArguments({"x", "--help"}).arguments.help);
  // Help and version need no address, although an empty command line is refused.
  EXPECT_TRUE(ParseCliArguments({"-h"}).arguments.help);
  EXPECT_TRUE(ParseCliArguments({"--version"}).arguments.version);
  // As before CLI11: a repeated option counts with its last value; "--opt=value" reads too.
  const ParseResult repeated = ParseCliArguments({"--format", "4", "--format=5", "--home=/a", "--home", "/b", "x"});
  EXPECT_EQ(repeated.error, "");
  EXPECT_EQ(repeated.arguments.formatVersion, 5);
  EXPECT_EQ(repeated.arguments.home, "/b");
}

TEST(ConsoleText, LogTextBecomesUtf8Lines) {
  // "完成" in GBK with the log's CR LF.
  EXPECT_EQ(ConsoleText("a\xCD\xEA\xB3\xC9\r\nb\r\n"), "a完成\nb\n");
  // One of four steps fills a quarter of the bar, 2 of 8 marks.
  EXPECT_EQ(ProgressBarText(1, 4, 8), "[##------] 1/4");
  // A count above the total is cut to it: 9 of 4 shows a full bar and "4/4".
  EXPECT_EQ(ProgressBarText(9, 4, 4), "[####] 4/4");
}

}  // namespace
}  // namespace pelgrane::cli
