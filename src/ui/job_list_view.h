#pragma once
// The list view "超级列表框1" over the core's thread-safe JobList. The model follows the list
// through its observer: changes are collected from any thread and applied on the window thread,
// in order, by one queued flush per burst (subscribe, then snapshot, then only newer changes).
// Selection and the current row go both ways: what the user selects is handed to the JobList
// (the delete and copy commands and the engine work there), and what the engine selects shows
// in the view.
#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "collect/job_list.h"

namespace pelgrane::ui {

// Row → selected, the last flag of each row within one burst of the core's changes.
using RowFlags = std::map<int, bool>;

class JobListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit JobListModel(collect::JobList& list, QObject* parent = nullptr);
  ~JobListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  collect::JobList& List() const { return list_; }
  // Selection flags and current row as the JobList had them in the snapshot the model began with.
  const std::vector<bool>& InitialSelection() const { return initialSelection_; }
  // True while the core's changes are applied: what the view does then (dropping the selection
  // of removed rows, say) already happened in the core.
  bool ApplyingCoreChanges() const { return applying_; }

 signals:
  void countChanged(int count);
  void coreSelectionChanged(const pelgrane::ui::RowFlags& rows);
  void coreCurrentChanged(int row);  // -1: no current row

 private:
  class Burst;
  void ApplyPending();

  collect::JobList& list_;
  app::SubscriptionId subscription_ = 0;
  std::uint64_t sequence_ = 0;
  std::vector<collect::JobRow> rows_;
  std::vector<bool> initialSelection_;
  bool applying_ = false;

  // Filled by the list's observer on any thread; held only to append or to take the whole.
  std::mutex pendingMutex_;
  std::vector<collect::JobListChange> pending_;
  bool applyQueued_ = false;
};

class JobListView : public QTableView {
  Q_OBJECT
 public:
  explicit JobListView(collect::JobList& list, QWidget* parent = nullptr);

  JobListModel* Model() const { return model_; }

 private:
  void OnViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void OnViewCurrentChanged(const QModelIndex& current);
  void SelectFromCore(const RowFlags& rows);
  void CurrentFromCore(int row);

  JobListModel* model_;
  bool applyingCore_ = false;  // changes made for the core are not handed back to it
};

}  // namespace pelgrane::ui
