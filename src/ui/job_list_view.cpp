/*
 * Mirrors a job list that other threads may change into a Qt table and sends the user's choices
 * back. The list's observer only queues changes under a mutex; ApplyPending takes the queue on the
 * window thread and Burst folds it into few model signals without breaking its order. The view's
 * slots run inside those signals and rebuild its selection. One flag in the model and one in the
 * view keep a core change from being handed back as if the user had made it.
 */
#include "ui/job_list_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "ui/qt_text.h"

namespace pelgrane::ui {
namespace {

// A selection may hold one row in several ranges, for example one per column; the set reports it
// once and in ascending order.
std::set<int> RowsOf(const QItemSelection& selection) {
  std::set<int> rows;
  for (const QItemSelectionRange& range : selection) {
    for (int row = range.top(); row <= range.bottom(); ++row) rows.insert(row);
  }
  return rows;
}

// Runs of selected rows, top to bottom, as first and last row.
std::vector<std::pair<int, int>> RunsOf(const std::vector<bool>& selected) {
  // Flags 1,1,0,1 give (0,1) and (3,3): a row extends the last run only when that run ended
  // directly above it.
  std::vector<std::pair<int, int>> runs;
  for (int row = 0; row < static_cast<int>(selected.size()); ++row) {
    if (!selected[row]) continue;
    if (!runs.empty() && runs.back().second == row - 1)
      runs.back().second = row;
    else
      runs.emplace_back(row, row);
  }
  return runs;
}

}  // namespace

// Applies one burst of the core's changes: neighbouring appends and removals become one row
// insertion or removal, and the selection and current-row changes between two such structural
// changes become one update (the view keeps a selection range per run, not per row).
class JobListModel::Burst {
 public:
  explicit Burst(JobListModel& model) : model_(model) {}

  // Buffers one change after flushing the buffers of the other kinds, so at most one of appends,
  // removals and selection state is waiting at a time. Row numbers refer to the list as it stood
  // at that change, so letting a removal overtake an earlier append or selection flag would shift
  // them onto the wrong rows.
  void Add(const collect::JobListChange& change) {
    using Kind = collect::JobListChange::Kind;
    switch (change.kind) {
      case Kind::RowAppended:
        FlushRemovals();
        FlushSelection();
        appended_.push_back(change.rowData);
        break;
      case Kind::RowRemoved:
        FlushAppends();
        FlushSelection();
        Remove(static_cast<int>(change.row));
        break;
      case Kind::Reset:
        // Earlier changes were meant for the old rows, so they go out before the rows are
        // replaced.
        Flush();
        model_.beginResetModel();
        model_.rows_ = change.rows;
        model_.endResetModel();
        break;
      case Kind::SelectionChanged:
        FlushAppends();
        FlushRemovals();
        // Later flags overwrite earlier ones: on, off, on for row 5 leaves a single entry, on.
        selection_[static_cast<int>(change.row)] = change.selected;
        break;
      case Kind::CurrentChanged:
        FlushAppends();
        FlushRemovals();
        current_ = change.current ? static_cast<int>(*change.current) : -1;
        break;
    }
    // Only the last count is kept, and it is announced by Flush, after the rows it describes are
    // in the model.
    count_ = static_cast<int>(change.rowCount);
  }

  void Flush() {
    FlushAppends();
    FlushRemovals();
    FlushSelection();
    if (count_) emit model_.countChanged(*count_);
    count_.reset();
  }

 private:
  // `row` is numbered as if the pending removal were done already.
  void Remove(int row) {
    // The pending rows are still in rows_, so they are subtracted before the range check. With 10
    // rows and rows 4 and 5 pending, 8 remain: an incoming 3 widens the run to 3..5, while an
    // incoming 4 means the original row 6 and widens it to 4..6. A row outside the remaining range
    // is ignored.
    const int size = static_cast<int>(model_.rows_.size()) - removeCount_;
    if (row < 0 || row >= size) return;
    if (removeCount_ > 0 && row == removeFirst_ - 1) {
      removeFirst_ = row;  // the row above the removed run (deleting from the bottom)
      ++removeCount_;
      return;
    }
    if (removeCount_ > 0 && row == removeFirst_) {
      ++removeCount_;  // the row that moved up into the run
      return;
    }
    // Not adjacent to the run: once that is really erased, rows_ has the numbering that `row`
    // uses, so it can start the new run unchanged.
    FlushRemovals();
    removeFirst_ = row;
    removeCount_ = 1;
  }

  void FlushAppends() {
    if (appended_.empty()) return;
    const int first = static_cast<int>(model_.rows_.size());
    // Qt takes the last row inclusively: 3 appends to 10 rows announce 10..12. The announcement
    // must come before rows_ grows.
    model_.beginInsertRows({}, first, first + static_cast<int>(appended_.size()) - 1);
    std::move(appended_.begin(), appended_.end(), std::back_inserter(model_.rows_));
    model_.endInsertRows();
    appended_.clear();
  }

  void FlushRemovals() {
    if (removeCount_ == 0) return;
    model_.beginRemoveRows({}, removeFirst_, removeFirst_ + removeCount_ - 1);
    const auto first = model_.rows_.begin() + removeFirst_;
    model_.rows_.erase(first, first + removeCount_);
    model_.endRemoveRows();
    // A zero count alone marks "nothing pending"; removeFirst_ keeps its old value and is not read
    // until a new run sets it.
    removeCount_ = 0;
  }

  void FlushSelection() {
    // The slots get a reference to selection_, so it is cleared only after the signal has
    // returned.
    if (!selection_.empty()) emit model_.coreSelectionChanged(selection_);
    selection_.clear();
    if (current_) emit model_.coreCurrentChanged(*current_);
    current_.reset();
  }

  JobListModel& model_;
  std::vector<collect::JobRow> appended_;
  int removeFirst_ = 0;
  int removeCount_ = 0;
  RowFlags selection_;
  std::optional<int> current_;
  std::optional<int> count_;
};

JobListModel::JobListModel(collect::JobList& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {
  // Any thread may change the list. A burst of changes costs one queued call: the window
  // applies them together, in order, on its next turn.
  subscription_ = list_.Subscribe([this](const collect::JobListChange& change) {
    std::lock_guard lock(pendingMutex_);
    pending_.push_back(change);
    // At most one call is outstanding. ApplyPending clears the flag under the same lock as it
    // takes the queue, so a change arriving after that always queues a new call and none is left
    // waiting.
    if (applyQueued_) return;
    applyQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { ApplyPending(); }, Qt::QueuedConnection);
  });
  // Taken after subscribing, so no change can fall between the two. One that lands in both is
  // recognised by its number: with a snapshot at 7, queued changes 6 and 7 are skipped and 8 is
  // applied. The queued call cannot run before the window thread returns to its event loop, so
  // rows_ is filled by then.
  collect::JobListSnapshot snapshot = list_.Snapshot();
  sequence_ = snapshot.sequence;
  rows_ = std::move(snapshot.rows);
  initialSelection_ = std::move(snapshot.selected);
}

// The observer captures `this`, so the subscription must not outlive the model.
JobListModel::~JobListModel() { list_.Unsubscribe(subscription_); }

int JobListModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent gives 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// The 4 must agree with the headers below and with the values that data() casts to JobColumn.
int JobListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant JobListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole) return {};
  // Rows stay in GBK and are converted at each request; the column index is used directly as the
  // JobColumn value.
  return FromGbk(collect::CellOf(rows_[index.row()], static_cast<collect::JobColumn>(index.column())));
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QString headers[] = {QStringLiteral("名称"), QStringLiteral("价格"), QStringLiteral("宝贝地址"),
                                    QStringLiteral("ID")};
  return section >= 0 && section < 4 ? headers[section] : QVariant();
}

void JobListModel::ApplyPending() {
  std::vector<collect::JobListChange> changes;
  {
    std::lock_guard lock(pendingMutex_);
    // Swapping keeps the lock short: observers on other threads do not wait while the view is
    // updated.
    changes.swap(pending_);
    applyQueued_ = false;
  }
  applying_ = true;
  Burst burst(*this);
  for (const collect::JobListChange& change : changes) {
    if (change.sequence <= sequence_) continue;  // already in the snapshot
    sequence_ = change.sequence;
    burst.Add(change);
  }
  // The last run, flags and count are still buffered here; their signals are core changes too, so
  // applying_ stays set until they are out.
  burst.Flush();
  applying_ = false;
}

JobListView::JobListView(collect::JobList& list, QWidget* parent) : QTableView(parent) {
  model_ = new JobListModel(list, this);
  setModel(model_);
  setObjectName(QStringLiteral("jobList"));
  setAccessibleName(QStringLiteral("超级列表框1"));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setWordWrap(false);
  setAlternatingRowColors(true);
  setShowGrid(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(0, 500);
  setColumnWidth(1, 100);
  setColumnWidth(2, 50);
  setColumnWidth(3, 100);

  const std::vector<bool>& selected = model_->InitialSelection();
  RowFlags initial;
  for (std::size_t row = 0; row < selected.size(); ++row) {
    if (selected[row]) initial[static_cast<int>(row)] = true;
  }
  // Done before the connections below, so the starting selection is not reported back to the list.
  // Those need the selection model that setModel created, so they must follow it.
  SelectFromCore(initial);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &JobListView::OnViewSelectionChanged);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { OnViewCurrentChanged(current); });
  connect(model_, &JobListModel::coreSelectionChanged, this, &JobListView::SelectFromCore);
  connect(model_, &JobListModel::coreCurrentChanged, this, &JobListView::CurrentFromCore);
}

void JobListView::OnViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (applyingCore_ || model_->ApplyingCoreChanges()) return;
  collect::JobList& list = model_->List();
  // RowsOf is needed here because SetSelected works on whole rows while Qt reports ranges of
  // cells.
  for (int row : RowsOf(deselected)) list.SetSelected(static_cast<std::size_t>(row), false);
  for (int row : RowsOf(selected)) list.SetSelected(static_cast<std::size_t>(row), true);
}

void JobListView::OnViewCurrentChanged(const QModelIndex& current) {
  if (applyingCore_) return;
  // An invalid index becomes nullopt, meaning no current row.
  model_->List().SetCurrentRow(current.isValid() ? std::optional<std::size_t>(current.row()) : std::nullopt);
}

// Merges the given flags into the present selection; rows not named keep their state, and flags
// for rows outside the table are dropped.
void JobListView::SelectFromCore(const RowFlags& rows) {
  // The selection model compares and copies all its ranges on every change, so the rows are
  // applied in one step and kept as one range per run of selected rows.
  const int rowCount = model_->rowCount();
  std::vector<bool> selected(static_cast<std::size_t>(rowCount), false);
  const QItemSelection before = selectionModel()->selection();
  for (const QItemSelectionRange& range : before) {
    for (int row = std::max(range.top(), 0); row <= std::min(range.bottom(), rowCount - 1); ++row) selected[row] = true;
  }
  const std::vector<std::pair<int, int>> runsBefore = RunsOf(selected);
  for (const auto& [row, flag] : rows) {
    if (row >= 0 && row < rowCount) selected[row] = flag;
  }
  const std::vector<std::pair<int, int>> runs = RunsOf(selected);
  // Equal runs are not enough to stop here: rows 0..2 held as ranges 0..1 and 2..2 form one run
  // but two ranges, and are selected again as one.
  if (runs == runsBefore && before.size() == static_cast<qsizetype>(runsBefore.size())) return;
  QItemSelection selection;
  const int lastColumn = model_->columnCount() - 1;
  for (const auto& [top, bottom] : runs) selection.select(model_->index(top, 0), model_->index(bottom, lastColumn));
  // select() emits selectionChanged before it returns, so the flag has to surround the call.
  applyingCore_ = true;
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  applyingCore_ = false;
}

void JobListView::CurrentFromCore(int row) {
  applyingCore_ = true;
  if (row < 0 || row >= model_->rowCount()) {
    // NoUpdate moves or clears the current index without touching the selection, which arrives by
    // its own signal.
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
  } else if (selectionModel()->currentIndex().row() != row) {
    // Reached only when the row differs, so a current cell in another column of the same row is
    // not pulled back to column 0.
    selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
  }
  applyingCore_ = false;
}

}  // namespace pelgrane::ui
