// The run journal's file: rows come back byte for byte, a torn or damaged line costs that one
// item, never the journal; a run goes on only with a journal of its own kind, and holds it alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/run_journal.h"
#include "support/temp_folder.h"

namespace pelgrane::engine {
namespace {

const std::vector<std::string> kIds = {"101", "102", "103"};
const JournalKey kKey{kIds, "/packages/pkg", "format=5;descriptionPictures=1"};
// A package row holds quoted line ends, tabs, backslashes and GBK bytes.
const JournalRow kFirst{0, "101", "\"t\xCC\xD4\"\t\"a\r\nb\\n\"\r\n"};
const JournalRow kThird{2, "103", "plain,row\r\n"};
const std::string kPicture = "0123456789abcdef0123456789ABCDEF";

std::string Journal(const std::vector<std::string>& lines) {
  std::string bytes = JournalStart(kKey);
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
    std::vector<std::string> pictures;
    int skipped;
  } cases[] = {
      {"whole", Journal({RowLine(kFirst), PictureLine(kPicture), third}), {kFirst, kThird}, {kPicture}, 0},
      {"torn last line", Journal({RowLine(kFirst), third.substr(0, third.size() - 5)}), {kFirst}, {}, 1},
      {"torn just before its line end", Journal({RowLine(kFirst), third.substr(0, third.size() - 1)}), {kFirst}, {}, 1},
      {"damaged line in the middle", Journal({damaged, RowLine(kFirst)}), {kFirst}, {}, 1},
      {"torn line in the middle (a run went on after a kill)",
       Journal({third.substr(0, 20) + "\n", RowLine(kFirst)}),
       {kFirst},
       {},
       1},
      {"row of an id not at that place", Journal({RowLine({1, "101", "x\r\n"}), third}), {kThird}, {}, 1},
      {"row past the job list", Journal({RowLine({7, "101", "x\r\n"})}), {}, {}, 1},
      {"the same job twice", Journal({RowLine(kFirst), RowLine({0, "101", "again\r\n"})}), {kFirst}, {}, 1},
      // A picture record names a file the next run may delete: nothing but a picture's name.
      {"picture names that are no picture's",
       Journal({PictureLine("../../important"), PictureLine(kPicture.substr(1)), PictureLine(kPicture + "0"),
                PictureLine("0123456789abcdef0123456789abcdeg"), PictureLine(kPicture)}),
       {},
       {kPicture},
       4},
      {"no rows yet", Journal({}), {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<JournalContents> contents = ParseJournal(c.bytes);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->key.jobIds, kIds);
    EXPECT_EQ(contents->key.pictureFolder, kKey.pictureFolder);
    EXPECT_EQ(contents->key.rowSettings, kKey.rowSettings);
    ASSERT_EQ(contents->rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(contents->rows[i].jobRow, c.rows[i].jobRow);
      EXPECT_EQ(contents->rows[i].id, c.rows[i].id);
      EXPECT_EQ(contents->rows[i].row, c.rows[i].row);
    }
    EXPECT_EQ(contents->pictures, c.pictures);
    EXPECT_EQ(contents->skippedLines, c.skipped);
  }
}

TEST(RunJournalTest, WithoutHeaderJobListOrKeyItIsNoJournal) {
  const std::string start = JournalStart(kKey);
  const std::size_t keyAt = start.find("\nK ") + 1;
  std::string damagedKey = start;
  damagedKey[keyAt + 14] ^= 0x01;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"header torn", "PELGRANE-JOUR"},
      {"other file", "id,title\r\n1,x\r\n"},
      {"job list torn", start.substr(0, keyAt - 3)},
      {"job list damaged", "PELGRANE-JOURNAL 2\nJ 00000000 101\t102\t103\n" + start.substr(keyAt)},
      {"key torn", start.substr(0, start.size() - 2)},
      {"key damaged", damagedKey},
      {"no key", start.substr(0, keyAt) + RowLine(kFirst)},
      // The first version kept no key: its rows may be of another layout or folder.
      {"a journal of the first version",
       "PELGRANE-JOURNAL 1\n" + start.substr(start.find('\n') + 1, keyAt - start.find('\n') - 1)},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseJournal(c.bytes)) << c.name;
}

TEST(RunJournalTest, ARunGoesOnOnlyWithTheSameJobListSettingsAndFolder) {
  const struct {
    const char* name;
    JournalKey key;
    JournalDifference difference;
  } cases[] = {
      {"same", kKey, JournalDifference::None},
      {"another order", {{"101", "103", "102"}, kKey.pictureFolder, kKey.rowSettings}, JournalDifference::JobList},
      {"another layout", {kIds, kKey.pictureFolder, "format=4;descriptionPictures=1"}, JournalDifference::RowSettings},
      {"moved folder", {kIds, "/elsewhere/pkg", kKey.rowSettings}, JournalDifference::PictureFolder},
  };
  const std::optional<JournalContents> contents = ParseJournal(Journal({RowLine(kFirst)}));
  ASSERT_TRUE(contents);
  for (const auto& c : cases) EXPECT_EQ(CompareJournal(contents, c.key), c.difference) << c.name;
  EXPECT_EQ(CompareJournal(std::nullopt, kKey), JournalDifference::Damaged);
}

TEST(RunJournalTest, WriterClaimsStartsGoesOnAndRemoves) {
  pelgrane::testing::TempFolder folder;
  const std::filesystem::path file = folder.path() / "pkg.csv.journal";
  {
    RunJournal journal;
    ASSERT_EQ(journal.Claim(file), platform::LockOutcome::Locked);
    EXPECT_FALSE(journal.HadEarlier());
    ASSERT_TRUE(journal.StartAfresh(kKey));
    journal.Append(kFirst);
    journal.AppendPicture(kPicture);
    // Readable while the run still goes: what a kill would leave.
    const std::optional<JournalContents> meanwhile = ReadJournal(file);
    ASSERT_TRUE(meanwhile);
    ASSERT_EQ(meanwhile->rows.size(), 1u);
    EXPECT_EQ(meanwhile->rows[0].row, kFirst.row);
    EXPECT_EQ(meanwhile->pictures, std::vector<std::string>{kPicture});

    // A second run on the same package is refused while this one holds the file.
    RunJournal second;
    EXPECT_EQ(second.Claim(file), platform::LockOutcome::Busy);
    journal.Close();
    EXPECT_EQ(second.Claim(file), platform::LockOutcome::Locked) << "free once the first let it go";
    second.Close();
  }
  EXPECT_TRUE(std::filesystem::exists(file)) << "closing keeps it for a later run";

  // A kill mid-write tore the last record; going on keeps every whole one and appends after.
  const std::string torn = RowLine({1, "102", "torn\r\n"});
  std::ofstream(file, std::ios::binary | std::ios::app) << torn.substr(0, torn.size() / 2);
  {
    RunJournal again;
    ASSERT_EQ(again.Claim(file), platform::LockOutcome::Locked);
    EXPECT_TRUE(again.HadEarlier());
    ASSERT_TRUE(again.Earlier());
    EXPECT_EQ(again.Earlier()->rows.size(), 1u);
    ASSERT_TRUE(again.GoOn());
    again.Append(kThird);
    again.Close();
  }
  std::optional<JournalContents> after = ReadJournal(file);
  ASSERT_TRUE(after);
  ASSERT_EQ(after->rows.size(), 2u);
  EXPECT_EQ(after->rows[0].row, kFirst.row);
  EXPECT_EQ(after->rows[1].row, kThird.row);
  EXPECT_EQ(after->skippedLines, 1);

  {
    RunJournal afresh;
    ASSERT_EQ(afresh.Claim(file), platform::LockOutcome::Locked);
    ASSERT_TRUE(afresh.StartAfresh(kKey));
    afresh.Close();
  }
  after = ReadJournal(file);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->rows.empty()) << "started afresh";
  EXPECT_TRUE(after->pictures.empty());

  // Let go without a run: a file that was there stays, one the claim made goes.
  {
    RunJournal refused;
    ASSERT_EQ(refused.Claim(file), platform::LockOutcome::Locked);
    refused.Release();
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  const std::filesystem::path made = folder.path() / "new.csv.journal";
  {
    RunJournal refused;
    ASSERT_EQ(refused.Claim(made), platform::LockOutcome::Locked);
    refused.Release();
  }
  EXPECT_FALSE(std::filesystem::exists(made));

  // Removed at the run's end even while another program reads it for a moment (Windows refuses
  // to delete a file open elsewhere).
  RunJournal removed;
  ASSERT_EQ(removed.Claim(file), platform::LockOutcome::Locked);
  ASSERT_TRUE(removed.StartAfresh(kKey));
  {
    auto reader = std::make_unique<std::ifstream>(file, std::ios::binary);
    ASSERT_TRUE(reader->is_open());
    std::thread letGo([&reader] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      reader.reset();
    });
    removed.Remove();
    letGo.join();
  }
  EXPECT_FALSE(std::filesystem::exists(file));

  RunJournal nowhere;
  EXPECT_EQ(nowhere.Claim(folder.path() / "missing" / "x.journal"), platform::LockOutcome::Failed);
  EXPECT_FALSE(nowhere.Reason().empty());
  EXPECT_FALSE(nowhere.StartAfresh(kKey));
  nowhere.Append(kFirst);  // no journal this run: nothing happens
}

// The last records before a long quiet spell (a pause, a block's wait, the last items) reach
// the disk within the second all the same.
TEST(RunJournalTest, RecordsReachTheDiskWithinASecondWithoutAnotherWrite) {
  pelgrane::testing::TempFolder folder;
  RunJournal journal;
  ASSERT_EQ(journal.Claim(folder.path() / "pkg.csv.journal"), platform::LockOutcome::Locked);
  ASSERT_TRUE(journal.StartAfresh(kKey));
  const int before = journal.Syncs();
  journal.Append(kFirst);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (journal.Syncs() == before && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GT(journal.Syncs(), before) << "the row was never forced to the disk";
  journal.Close();
}

}  // namespace
}  // namespace pelgrane::engine
