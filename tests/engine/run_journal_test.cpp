// The run journal's file: rows come back byte for byte, and a torn or damaged line costs that
// one item, never the journal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/run_journal.h"
#include "support/temp_folder.h"

namespace pelgrane::engine {
namespace {

const std::vector<std::string> kIds = {"101", "102", "103"};
// A package row holds quoted line ends, tabs, backslashes and GBK bytes.
const JournalRow kFirst{0, "101", "\"t\xCC\xD4\"\t\"a\r\nb\\n\"\r\n"};
const JournalRow kThird{2, "103", "plain,row\r\n"};

std::string Journal(const std::vector<std::string>& lines) {
  std::string bytes = "PELGRANE-JOURNAL 1\n" + JobListLine(kIds);
  for (const std::string& line : lines) bytes += line;
  return bytes;
}

TEST(RunJournalTest, RowsComeBackByteForByteAndBadLinesAreSkipped) {
  const std::string third = RowLine(kThird);
  std::string damaged = RowLine(kThird);
  damaged[damaged.size() / 2] ^= 0x01;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<JournalRow> rows;
    int skipped;
  } cases[] = {
      {"whole", Journal({RowLine(kFirst), third}), {kFirst, kThird}, 0},
      {"torn last line", Journal({RowLine(kFirst), third.substr(0, third.size() - 5)}), {kFirst}, 1},
      {"torn just before its line end", Journal({RowLine(kFirst), third.substr(0, third.size() - 1)}), {kFirst}, 1},
      {"damaged line in the middle", Journal({damaged, RowLine(kFirst)}), {kFirst}, 1},
      {"row of an id not at that place", Journal({RowLine({1, "101", "x\r\n"}), third}), {kThird}, 1},
      {"row past the job list", Journal({RowLine({7, "101", "x\r\n"})}), {}, 1},
      {"the same job twice", Journal({RowLine(kFirst), RowLine({0, "101", "again\r\n"})}), {kFirst}, 1},
      {"no rows yet", Journal({}), {}, 0},
  };
  for (const auto& c : cases) {
    const std::optional<JournalContents> contents = ParseJournal(c.bytes);
    ASSERT_TRUE(contents) << c.name;
    EXPECT_EQ(contents->jobIds, kIds) << c.name;
    ASSERT_EQ(contents->rows.size(), c.rows.size()) << c.name;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(contents->rows[i].jobRow, c.rows[i].jobRow) << c.name;
      EXPECT_EQ(contents->rows[i].id, c.rows[i].id) << c.name;
      EXPECT_EQ(contents->rows[i].row, c.rows[i].row) << c.name;
    }
    EXPECT_EQ(contents->skippedLines, c.skipped) << c.name;
  }
}

TEST(RunJournalTest, WithoutHeaderOrJobListItIsNoJournal) {
  const std::string jobs = JobListLine(kIds);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"header torn", "PELGRANE-JOUR"},
      {"other file", "id,title\r\n1,x\r\n"},
      {"job list torn", "PELGRANE-JOURNAL 1\n" + jobs.substr(0, jobs.size() - 2)},
      {"job list damaged", "PELGRANE-JOURNAL 1\nJ 00000000 101\t102\t103\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseJournal(c.bytes)) << c.name;
}

TEST(RunJournalTest, WriterStartsWithRestoredRowsAppendsAndRemoves) {
  pelgrane::testing::TempFolder folder;
  const std::filesystem::path file = folder.path() / "pkg.csv.journal";
  {
    RunJournal journal;
    ASSERT_TRUE(journal.Open(file, kIds, {kFirst}));
    journal.Append(kThird);
    // Readable while the run still goes: what a kill would leave.
    const std::optional<JournalContents> meanwhile = ReadJournal(file);
    ASSERT_TRUE(meanwhile);
    ASSERT_EQ(meanwhile->rows.size(), 2u);
    EXPECT_EQ(meanwhile->rows[1].row, kThird.row);
    EXPECT_TRUE(JournalMatches(*meanwhile, kIds));
    EXPECT_FALSE(JournalMatches(*meanwhile, {"101", "103", "102"}));
    journal.Close();
  }
  EXPECT_TRUE(std::filesystem::exists(file)) << "closing keeps it for a later run";

  RunJournal again;
  ASSERT_TRUE(again.Open(file, kIds, {}));
  EXPECT_TRUE(ReadJournal(file)->rows.empty()) << "opened afresh";
  again.Remove();
  EXPECT_FALSE(std::filesystem::exists(file));

  RunJournal nowhere;
  EXPECT_FALSE(nowhere.Open(folder.path() / "missing" / "x.journal", kIds, {}));
  nowhere.Append(kFirst);  // no journal this run: nothing happens
}

}  // namespace
}  // namespace pelgrane::engine
