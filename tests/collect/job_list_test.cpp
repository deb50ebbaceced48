/*
 * Puts a job list through appends, deletes by title and by position, and the commands that read
 * its current row, then checks what is left. The table-driven delete tests build a fresh list for
 * each case and compare the remaining addresses, because titles repeat on purpose and only the
 * address tells such rows apart. The last test changes one list from several threads and rebuilds
 * it from change notifications alone. That copy is compared with a snapshot only after the threads
 * have been joined, when nothing changes the list any more.
 */
#include "collect/job_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "collect/job_list_commands.h"
#include "job_list_test_support.h"

namespace pelgrane::collect {
namespace {

using joblist_testing::G;

// The braces fill title, price, address and id in that order, so the price is the field left empty
// here.
JobRow Row(const std::string& title, const std::string& address = "", const std::string& id = "") {
  return {title, "", address, id};
}

// Keeps row order, so one comparison checks both which rows survived and that they did not change
// places.
std::vector<std::string> Addresses(const JobList& list) {
  std::vector<std::string> addresses;
  for (const JobRow& row : list.Rows()) addresses.push_back(row.address);
  return addresses;
}

TEST(JobList, RowsKeepInsertionOrderAndCellsFollowTheColumns) {
  JobList list;
  EXPECT_EQ(list.AppendRow({G("名称"), "9.90", "http://item/1", "1"}), 0u);
  EXPECT_EQ(list.AppendRow({"B", "", "http://item/2", "2"}), 1u);
  EXPECT_EQ(list.RowCount(), 2u);
  EXPECT_EQ(list.Cell(0, JobColumn::Title), G("名称"));
  EXPECT_EQ(list.Cell(0, JobColumn::Price), "9.90");
  EXPECT_EQ(list.Cell(0, JobColumn::Address), "http://item/1");
  EXPECT_EQ(list.Cell(1, JobColumn::Id), "2");
  // Two rows have indexes 0 and 1, so 2 is the first one past the end: reading there gives an
  // empty text and deleting there returns false.
  EXPECT_EQ(list.Cell(2, JobColumn::Id), "");
  EXPECT_FALSE(list.DeleteRow(2));
  EXPECT_TRUE(list.DeleteRow(0));
  EXPECT_EQ(list.Cell(0, JobColumn::Id), "2");
}

// The selected indexes refer to the rows as first appended, before anything is deleted.
struct DeleteCase {
  const char* name;
  std::vector<JobRow> rows;
  std::vector<std::size_t> selected;
  std::vector<std::string> remainingAddresses;
};

// Each selected row costs the list one row with its title, and the topmost match goes first, which
// need not be the selected row. With u1, u2 and u3 sharing a title and rows 1 and 2 selected, two
// rows go from the top, u1 and u2, and u3 stays although it was selected.
TEST(DeleteSelected, RemovesByTitleTopmostFirst) {
  const std::string a = G("宝贝A");
  // Two GBK characters that differ only in an ASCII-letter second byte ('A' / 'a').
  const std::string upperTrail = "\x81\x41";
  const std::string lowerTrail = "\x81\x61";
  const DeleteCase cases[] = {
      {"same title, lower selected: the upper goes", {Row(a, "u1"), Row(a, "u2")}, {1}, {"u2"}},
      {"both selected: both go", {Row(a, "u1"), Row("x", "u2"), Row(a, "u3")}, {0, 2}, {"u2"}},
      {"ASCII letter case is ignored", {Row("abc", "u1"), Row("ABC", "u2")}, {1}, {"u2"}},
      {"not inside a double-byte character", {Row(lowerTrail, "u1"), Row(upperTrail, "u2")}, {1}, {"u1"}},
      {"three equal titles, two lower selected",
       {Row(a, "u1"), Row(a, "u2"), Row(a, "u3"), Row("z", "u4")},
       {1, 2},
       {"u3", "u4"}},
      {"nothing selected", {Row(a, "u1")}, {}, {"u1"}},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    JobList list;
    for (const JobRow& row : c.rows) list.AppendRow(row);
    for (std::size_t row : c.selected) EXPECT_TRUE(list.SelectRow(row));
    EXPECT_EQ(DeleteSelected(list), c.rows.size() - c.remainingAddresses.size());
    EXPECT_EQ(Addresses(list), c.remainingAddresses);
  }
}

TEST(JobList, DeleteRowsRemovesExactlyThoseRows) {
  // Used at the end of a run: by position, whatever the titles and the selection.
  const std::string a = G("宝贝A");
  const struct {
    const char* name;
    std::vector<std::size_t> rows;
    std::vector<std::string> remainingAddresses;
  } cases[] = {
      {"same title, lower one only", {1}, {"u1", "u3", "u4"}},
      {"any order, duplicates once", {3, 0, 3}, {"u2", "u3"}},
      {"out of range ignored", {2, 9}, {"u1", "u2", "u4"}},
      {"none", {}, {"u1", "u2", "u3", "u4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JobList list;
    for (const JobRow& row : {Row(a, "u1"), Row(a, "u2"), Row("x", "u3"), Row(a, "u4")}) list.AppendRow(row);
    // Row 0 is selected in each case but goes only where the case lists position 0, which shows
    // that the selection has no say here.
    list.SelectRow(0);
    // Positions count from the list before the call, and a repeated one counts once: {3, 0, 3}
    // removes u4 and u1 and returns 4 - 2 = 2.
    EXPECT_EQ(list.DeleteRows(c.rows), 4 - c.remainingAddresses.size());
    EXPECT_EQ(Addresses(list), c.remainingAddresses);
  }
}

TEST(JobListCommands, ClearAndCurrentRowTexts) {
  JobList list;
  list.AppendRow({"t0", "", "http://a/0", "0"});
  list.AppendRow({"t1", "", "https://a/1", "1"});
  list.AppendRow({"t2", "", "ftp://a/2", "2"});
  list.AppendRow({"t3", "", "HTTP://a/3", "3"});

  EXPECT_EQ(CurrentRowText(list, JobColumn::Title), "");
  EXPECT_EQ(AddressToOpen(list), "");
  const std::pair<std::size_t, const char*> open[] = {{0, "http://a/0"}, {1, "https://a/1"}, {2, ""}, {3, ""}};
  for (const auto& [row, expected] : open) {
    list.SetCurrentRow(row);
    EXPECT_EQ(AddressToOpen(list), expected) << row;
  }
  list.SetCurrentRow(1);
  EXPECT_EQ(CurrentRowText(list, JobColumn::Title), "t1");
  // The current row follows its row when a row above goes, and is lost with its own.
  list.DeleteRow(0);
  EXPECT_EQ(list.CurrentRow(), std::optional<std::size_t>(0));
  EXPECT_EQ(CurrentRowText(list, JobColumn::Address), "https://a/1");
  list.DeleteRow(0);
  // Two rows, t2 and t3, are still there, so the current row does not pass to a neighbour when its
  // own row is deleted.
  EXPECT_EQ(list.CurrentRow(), std::nullopt);

  ClearList(list);
  EXPECT_EQ(list.RowCount(), 0u);
  EXPECT_EQ(CurrentRowText(list, JobColumn::Title), "");
}

// A view that mirrors the list from its change notifications.
struct Mirror {
  std::vector<JobRow> rows;
  std::vector<bool> selected;
  std::uint64_t sequence = 0;
  // Once false it stays false, so a single check after the run catches a fault in any earlier
  // notification.
  bool inOrder = true;

  void Apply(const JobListChange& change) {
    // The count starts at 0, so the first change must carry 1; a lost, repeated or swapped
    // notification breaks the chain.
    inOrder = inOrder && change.sequence == sequence + 1;
    sequence = change.sequence;
    switch (change.kind) {
      case JobListChange::Kind::RowAppended:
        inOrder = inOrder && change.row == rows.size();
        rows.push_back(change.rowData);
        selected.push_back(false);
        break;
      case JobListChange::Kind::RowRemoved:
        // The index is the row's place before the removal, and both vectors must drop the same one
        // to stay in step.
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(change.row));
        selected.erase(selected.begin() + static_cast<std::ptrdiff_t>(change.row));
        break;
      case JobListChange::Kind::Reset:
        rows = change.rows;
        selected.assign(rows.size(), false);
        break;
      case JobListChange::Kind::SelectionChanged:
        selected[change.row] = change.selected;
        break;
      // The mirror keeps no current row, but the change still uses up a sequence number, which was
      // taken above.
      case JobListChange::Kind::CurrentChanged:
        break;
    }
    // Checked after the change is applied, since rowCount is the size the list has once the change
    // is made.
    inOrder = inOrder && change.rowCount == rows.size();
  }
};

// Workers append and select rows while another thread deletes by title; a mirror fed
// only by notifications must end equal to the list.
TEST(JobList, ConcurrentChangesReachObserversInOrder) {
  JobList list;
  std::mutex mirrorMutex;
  Mirror mirror;
  // Subscribing before the first append matters: the mirror starts empty at sequence 0 and could
  // not catch up on changes it never saw.
  list.Subscribe([&](const JobListChange& change) {
    std::lock_guard lock(mirrorMutex);
    mirror.Apply(change);
  });

  constexpr int kWorkers = 5;
  constexpr int kRows = 200;
  std::vector<std::thread> threads;
  for (int w = 0; w < kWorkers; ++w) {
    threads.emplace_back([&list, w] {
      for (int i = 0; i < kRows; ++i) {
        const std::size_t row =
            list.AppendRow({"w" + std::to_string(w) + "-" + std::to_string(i), "", "", std::to_string(i)});
        // By now a delete may have moved the rows, so this index can mean another row or none; the
        // result is therefore ignored.
        if (i % 3 == 0) list.SelectRow(row);
        (void)list.Cell(row / 2, JobColumn::Id);
      }
    });
  }
  threads.emplace_back([&list] {
    for (int i = 0; i < 50; ++i) DeleteSelected(list);
  });
  for (auto& thread : threads) thread.join();
  // A worker may select a row after the deleting thread's last round, so one more pass with no
  // other thread running clears what remains.
  DeleteSelected(list);

  const JobListSnapshot snapshot = list.Snapshot();
  std::lock_guard lock(mirrorMutex);
  EXPECT_TRUE(mirror.inOrder);
  EXPECT_EQ(mirror.sequence, snapshot.sequence);
  EXPECT_EQ(mirror.rows, snapshot.rows);
  EXPECT_EQ(mirror.selected, snapshot.selected);
  // Row indexes shift under concurrent deletes, so which rows were selected varies;
  // but every selected row is gone and about a third of the rows with them.
  EXPECT_EQ(std::count(snapshot.selected.begin(), snapshot.selected.end(), true), 0);
  EXPECT_LT(snapshot.rows.size(), static_cast<std::size_t>(kWorkers * kRows));
}

}  // namespace
}  // namespace pelgrane::collect
