#pragma once
// "点击查看为什么会失败！": the run's failed items in a table (宝贝ID, 标题, 失败原因), the
// reason in a shop owner's words, with the maker's help page one click further.
#include <QDialog>
#include <vector>

#include "engine/failure_list.h"

class QPushButton;
class QTableWidget;

namespace pelgrane::ui {

class FailureListWindow : public QDialog {
  Q_OBJECT
 public:
  FailureListWindow(const std::vector<engine::FailedItem>& items, const QString& listFile, QWidget* parent = nullptr);

  QTableWidget* Table() const { return table_; }
  QPushButton* HelpButton() const { return help_; }

 signals:
  void helpRequested();

 private:
  QTableWidget* table_;
  QPushButton* help_;
};

}  // namespace pelgrane::ui
