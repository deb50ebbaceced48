#include "ui/job_list_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <set>

#include "ui/qt_text.h"

namespace pelgrane::ui {
namespace {

std::set<int> RowsOf(const QItemSelection& selection) {
  std::set<int> rows;
  for (const QItemSelectionRange& range : selection) {
    for (int row = range.top(); row <= range.bottom(); ++row) rows.insert(row);
  }
  return rows;
}

}  // namespace

JobListModel::JobListModel(collect::JobList& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {
  // Any thread may change the list; the change is applied on this object's thread, in order.
  subscription_ = list_.Subscribe([this](const collect::JobListChange& change) {
    QMetaObject::invokeMethod(this, [this, change] { Apply(change); }, Qt::QueuedConnection);
  });
  collect::JobListSnapshot snapshot = list_.Snapshot();
  sequence_ = snapshot.sequence;
  rows_ = std::move(snapshot.rows);
  initialSelection_ = std::move(snapshot.selected);
}

JobListModel::~JobListModel() { list_.Unsubscribe(subscription_); }

int JobListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int JobListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant JobListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole) return {};
  return FromGbk(collect::CellOf(rows_[index.row()], static_cast<collect::JobColumn>(index.column())));
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QString headers[] = {QStringLiteral("名称"), QStringLiteral("价格"), QStringLiteral("宝贝地址"),
                                    QStringLiteral("ID")};
  return section >= 0 && section < 4 ? headers[section] : QVariant();
}

void JobListModel::Apply(const collect::JobListChange& change) {
  if (change.sequence <= sequence_) return;  // already in the snapshot
  sequence_ = change.sequence;
  using Kind = collect::JobListChange::Kind;
  switch (change.kind) {
    case Kind::RowAppended: {
      const int row = static_cast<int>(rows_.size());
      beginInsertRows({}, row, row);
      rows_.push_back(change.rowData);
      endInsertRows();
      break;
    }
    case Kind::RowRemoved: {
      const int row = static_cast<int>(change.row);
      if (row >= static_cast<int>(rows_.size())) break;
      beginRemoveRows({}, row, row);
      rows_.erase(rows_.begin() + row);
      endRemoveRows();
      break;
    }
    case Kind::Reset:
      beginResetModel();
      rows_ = change.rows;
      endResetModel();
      break;
    case Kind::SelectionChanged:
      emit coreSelectionChanged(static_cast<int>(change.row), change.selected);
      break;
    case Kind::CurrentChanged:
      emit coreCurrentChanged(change.current ? static_cast<int>(*change.current) : -1);
      break;
  }
  emit countChanged(static_cast<int>(change.rowCount));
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
  for (std::size_t row = 0; row < selected.size(); ++row) {
    if (selected[row]) SelectFromCore(static_cast<int>(row), true);
  }
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &JobListView::OnViewSelectionChanged);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { OnViewCurrentChanged(current); });
  connect(model_, &JobListModel::coreSelectionChanged, this, &JobListView::SelectFromCore);
  connect(model_, &JobListModel::coreCurrentChanged, this, &JobListView::CurrentFromCore);
}

void JobListView::OnViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (applyingCore_) return;
  collect::JobList& list = model_->List();
  for (int row : RowsOf(deselected)) list.SetSelected(static_cast<std::size_t>(row), false);
  for (int row : RowsOf(selected)) list.SetSelected(static_cast<std::size_t>(row), true);
}

void JobListView::OnViewCurrentChanged(const QModelIndex& current) {
  if (applyingCore_) return;
  model_->List().SetCurrentRow(current.isValid() ? std::optional<std::size_t>(current.row()) : std::nullopt);
}

void JobListView::SelectFromCore(int row, bool selected) {
  if (row < 0 || row >= model_->rowCount()) return;
  const QModelIndex index = model_->index(row, 0);
  if (selectionModel()->isRowSelected(row, {}) == selected) return;
  applyingCore_ = true;
  selectionModel()->select(index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                      QItemSelectionModel::Rows);
  applyingCore_ = false;
}

void JobListView::CurrentFromCore(int row) {
  applyingCore_ = true;
  if (row < 0 || row >= model_->rowCount()) {
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
  } else if (selectionModel()->currentIndex().row() != row) {
    selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
  }
  applyingCore_ = false;
}

}  // namespace pelgrane::ui
