/*
 * Holds the job rows, their selection flags and the current row under one mutex, and turns each
 * edit into change records for observers. A mutator edits the state and queues its records through
 * EnqueueLocked while it holds the lock, so the order of the queue is the order of the edits. It
 * calls Deliver after the lock's scope has closed. Readers return copies made under the same lock,
 * so no result refers into entries_. The sequence number links the change stream to Snapshot.
 */
#include "collect/job_list.h"

#include <algorithm>

#include "text/gbk_search.h"

namespace pelgrane::collect {

bool operator==(const JobRow& a, const JobRow& b) {
  return a.title == b.title && a.price == b.price && a.address == b.address && a.id == b.id;
}

// The result refers into `row`, so it is valid only as long as that row is; JobList's readers copy
// it before they unlock. Id shares the final return with values outside the enum.
const std::string& CellOf(const JobRow& row, JobColumn column) {
  switch (column) {
    case JobColumn::Title:
      return row.title;
    case JobColumn::Price:
      return row.price;
    case JobColumn::Address:
      return row.address;
    case JobColumn::Id:
      break;
  }
  return row.id;
}

void JobList::EnqueueLocked(JobListChange change) {
  // Numbers start at 1, so a snapshot of an untouched list (sequence 0) is older than the first
  // change. The row count is read here, so callers must edit entries_ before they call.
  change.sequence = ++sequence_;
  change.rowCount = entries_.size();
  observers_.Enqueue(std::move(change));
}

std::size_t JobList::AppendRow(JobRow row) {
  std::size_t index;
  {
    std::lock_guard lock(mutex_);
    index = entries_.size();
    // Copied, not moved: the same texts still have to go into the change record below.
    entries_.push_back({row, false});
    JobListChange change;
    change.kind = JobListChange::Kind::RowAppended;
    change.row = index;
    change.rowData = std::move(row);
    EnqueueLocked(std::move(change));
  }
  // Runs after the lock is released; mutex_ is not recursive, so a callback run from here that
  // read the list would otherwise lock it a second time.
  observers_.Deliver();
  return index;
}

std::size_t JobList::RowCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::string JobList::Cell(std::size_t row, JobColumn column) const {
  std::lock_guard lock(mutex_);
  return row < entries_.size() ? CellOf(entries_[row].row, column) : std::string();
}

std::optional<JobRow> JobList::Row(std::size_t row) const {
  std::lock_guard lock(mutex_);
  if (row >= entries_.size()) return std::nullopt;
  return entries_[row].row;
}

std::vector<JobRow> JobList::Rows() const {
  std::lock_guard lock(mutex_);
  std::vector<JobRow> rows;
  rows.reserve(entries_.size());
  for (const Entry& entry : entries_) rows.push_back(entry.row);
  return rows;
}

// The caller must have checked that `row` is in range, as erasing at or past the end is undefined.
// A shifted or lost current row queues no CurrentChanged of its own; an observer has to derive it
// from RowRemoved.
void JobList::RemoveLocked(std::size_t row) {
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(row));
  // The current row follows its row, as in a list view; it is lost with it.
  if (current_) {
    // With current row 5, removing row 5 clears it, removing row 2 makes it 4, and removing row 7
    // leaves it alone.
    if (*current_ == row)
      current_.reset();
    else if (*current_ > row)
      --*current_;
  }
  JobListChange change;
  change.kind = JobListChange::Kind::RowRemoved;
  change.row = row;
  EnqueueLocked(std::move(change));
}

bool JobList::DeleteRow(std::size_t row) {
  {
    std::lock_guard lock(mutex_);
    if (row >= entries_.size()) return false;
    RemoveLocked(row);
  }
  observers_.Deliver();
  return true;
}

std::size_t JobList::DeleteRows(std::vector<std::size_t> rows) {
  // Sorting serves both steps that follow: unique drops only neighbouring duplicates, and the walk
  // from the back needs descending order. With 6 rows, {4, 1, 4, 9} becomes {1, 4, 9}; 9 is
  // skipped, 4 and then 1 are removed, and the result is 2.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::size_t removed = 0;
  {
    std::lock_guard lock(mutex_);
    // From the bottom, so that the indexes still to delete keep their rows.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      if (*row >= entries_.size()) continue;
      RemoveLocked(*row);
      ++removed;
    }
  }
  observers_.Deliver();
  return removed;
}

// Observers get a single Reset instead of one RowRemoved per row, and they get it even when the
// list was already empty.
void JobList::DeleteAllRows() { ReplaceRows({}); }

void JobList::ReplaceRows(std::vector<JobRow> rows) {
  {
    std::lock_guard lock(mutex_);
    entries_.clear();
    entries_.reserve(rows.size());
    // The rows are copied here because the vector itself moves into the Reset record below.
    for (const JobRow& row : rows) entries_.push_back({row, false});
    current_.reset();
    JobListChange change;
    change.kind = JobListChange::Kind::Reset;
    change.rows = std::move(rows);
    EnqueueLocked(std::move(change));
  }
  observers_.Deliver();
}

bool JobList::SelectRow(std::size_t row) {
  {
    std::lock_guard lock(mutex_);
    if (row >= entries_.size()) return false;
    // A row that is already selected still counts as success, but queues no change.
    if (!entries_[row].selected) {
      entries_[row].selected = true;
      JobListChange change;
      change.kind = JobListChange::Kind::SelectionChanged;
      change.row = row;
      change.selected = true;
      EnqueueLocked(std::move(change));
    }
  }
  observers_.Deliver();
  return true;
}

void JobList::SetSelected(std::size_t row, bool selected) {
  {
    std::lock_guard lock(mutex_);
    if (row >= entries_.size() || entries_[row].selected == selected) return;
    entries_[row].selected = selected;
    JobListChange change;
    change.kind = JobListChange::Kind::SelectionChanged;
    change.row = row;
    change.selected = selected;
    EnqueueLocked(std::move(change));
  }
  observers_.Deliver();
}

void JobList::ClearSelection() {
  {
    std::lock_guard lock(mutex_);
    for (std::size_t row = 0; row < entries_.size(); ++row) {
      if (!entries_[row].selected) continue;
      entries_[row].selected = false;
      JobListChange change;
      change.kind = JobListChange::Kind::SelectionChanged;
      // `selected` keeps its default of false, which is the new state. Each row that was selected
      // gets its own change.
      change.row = row;
      EnqueueLocked(std::move(change));
    }
  }
  observers_.Deliver();
}

std::vector<std::size_t> JobList::SelectedRows() const {
  std::lock_guard lock(mutex_);
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < entries_.size(); ++row)
    if (entries_[row].selected) rows.push_back(row);
  return rows;
}

void JobList::SetCurrentRow(std::optional<std::size_t> row) {
  {
    std::lock_guard lock(mutex_);
    // An index out of range means no current row. This comes before the comparison, so a bad index
    // on a list without a current row is no change.
    if (row && *row >= entries_.size()) row.reset();
    if (current_ == row) return;
    current_ = row;
    JobListChange change;
    change.kind = JobListChange::Kind::CurrentChanged;
    change.current = row;
    EnqueueLocked(std::move(change));
  }
  observers_.Deliver();
}

std::optional<std::size_t> JobList::CurrentRow() const {
  std::lock_guard lock(mutex_);
  return current_;
}

std::string JobList::CurrentCell(JobColumn column) const {
  std::lock_guard lock(mutex_);
  // Index and cell are read under one lock; with CurrentRow followed by Cell, a deletion in
  // between could hand back another row's text. The other methods keep current_ below the row
  // count, so the size test only backs up that rule.
  if (!current_ || *current_ >= entries_.size()) return {};
  return CellOf(entries_[*current_].row, column);
}

std::size_t JobList::DeleteSelectedByTitle() {
  std::size_t removed = 0;
  {
    std::lock_guard lock(mutex_);
    // Titles are collected before anything is removed, because removals shift the indexes and take
    // selection flags with them.
    std::vector<std::string> titles;
    for (const Entry& entry : entries_)
      if (entry.selected) titles.push_back(text::AsciiLower(entry.row.title));
    for (const std::string& title : titles) {
      for (std::size_t row = 0; row < entries_.size(); ++row) {
        // The match need not be the selected row: with titles "A", "b", "a" and only the last
        // selected, row 0 goes and the selected row stays.
        if (text::AsciiLower(entries_[row].row.title) == title) {
          RemoveLocked(row);
          ++removed;
          // One title removes one row, so two selected rows with equal titles remove two rows.
          // Leaving the loop also avoids going on with an index that the removal has shifted.
          break;
        }
      }
    }
  }
  observers_.Deliver();
  return removed;
}

// One lock covers the number and the content, so every change up to `sequence` is already in these
// rows. `selected` runs parallel to `rows`.
JobListSnapshot JobList::Snapshot() const {
  std::lock_guard lock(mutex_);
  JobListSnapshot snapshot;
  snapshot.sequence = sequence_;
  snapshot.current = current_;
  for (const Entry& entry : entries_) {
    snapshot.rows.push_back(entry.row);
    snapshot.selected.push_back(entry.selected);
  }
  return snapshot;
}

app::SubscriptionId JobList::Subscribe(app::ObserverList<JobListChange>::Callback callback) {
  return observers_.Subscribe(std::move(callback));
}

void JobList::Unsubscribe(app::SubscriptionId id) { observers_.Unsubscribe(id); }

}  // namespace pelgrane::collect
