#pragma once
// The job list: one row per item the next run downloads, four text columns, rows in
// insertion order, a selection flag per row and a current row. Every operation takes the
// list's lock, so worker threads and the window thread may use it at once; observers get
// each change afterwards, in order (see app/observer_list.h).
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/observer_list.h"

namespace pelgrane::collect {

// Column order of the list view: "名称", "价格", "宝贝地址", "ID".
enum class JobColumn { Title = 0, Price = 1, Address = 2, Id = 3 };

// One row; every cell is GBK text and nothing is validated.
struct JobRow {
  std::string title;
  std::string price;
  std::string address;
  std::string id;
};

bool operator==(const JobRow& a, const JobRow& b);

const std::string& CellOf(const JobRow& row, JobColumn column);

struct JobListChange {
  enum class Kind {
    RowAppended,       // `row` is the new row's index, `rowData` its texts
    RowRemoved,        // the row at `row` is gone; the rows below moved up
    Reset,             // new content in `rows`; no selection, no current row
    SelectionChanged,  // `row`'s selection flag became `selected`
    CurrentChanged,    // the current row became `current`
  };
  Kind kind = Kind::Reset;
  std::uint64_t sequence = 0;
  std::size_t row = 0;
  JobRow rowData;
  std::vector<JobRow> rows;
  bool selected = false;
  std::optional<std::size_t> current;
  std::size_t rowCount = 0;  // the count after this change, for the count label
};

struct JobListSnapshot {
  std::uint64_t sequence = 0;
  std::vector<JobRow> rows;
  std::vector<bool> selected;
  std::optional<std::size_t> current;
};

class JobList {
 public:
  JobList() = default;
  JobList(const JobList&) = delete;
  JobList& operator=(const JobList&) = delete;

  // Appends at the end; returns the new row's index.
  std::size_t AppendRow(JobRow row);
  std::size_t RowCount() const;
  // Empty text for a row index out of range.
  std::string Cell(std::size_t row, JobColumn column) const;
  std::optional<JobRow> Row(std::size_t row) const;
  std::vector<JobRow> Rows() const;

  // False when the index is out of range.
  bool DeleteRow(std::size_t row);
  // Deletes exactly these rows (indexes before any is deleted; duplicates and indexes out
  // of range are ignored). Returns the number removed.
  std::size_t DeleteRows(std::vector<std::size_t> rows);
  void DeleteAllRows();
  // Replaces all rows in one step (an import).
  void ReplaceRows(std::vector<JobRow> rows);

  // Adds the row to the selection (false when out of range).
  bool SelectRow(std::size_t row);
  void SetSelected(std::size_t row, bool selected);
  void ClearSelection();
  std::vector<std::size_t> SelectedRows() const;

  // The focused row of the view; the copy and open commands use it.
  void SetCurrentRow(std::optional<std::size_t> row);
  std::optional<std::size_t> CurrentRow() const;
  // A cell of the current row, read in one step; empty with no current row.
  std::string CurrentCell(JobColumn column) const;

  // Removes, for each selected row's title from the top, the first row from the top
  // whose title equals it ignoring ASCII letter case. Returns the number removed.
  std::size_t DeleteSelectedByTitle();

  JobListSnapshot Snapshot() const;

  // Subscribe first, then take Snapshot(), and apply only changes with a higher sequence.
  app::SubscriptionId Subscribe(app::ObserverList<JobListChange>::Callback callback);
  void Unsubscribe(app::SubscriptionId id);

 private:
  struct Entry {
    JobRow row;
    bool selected = false;
  };
  // Both run with mutex_ held.
  void RemoveLocked(std::size_t row);
  void EnqueueLocked(JobListChange change);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::optional<std::size_t> current_;
  std::uint64_t sequence_ = 0;
  app::ObserverList<JobListChange> observers_;
};

}  // namespace pelgrane::collect
