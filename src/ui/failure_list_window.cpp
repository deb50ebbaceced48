/*
 * Shows the failed items of a run as a read-only table, one row per item, above a line naming the
 * saved list and the buttons. The constructor fills everything in and copies the texts into the
 * cells, so the items need not outlive it. The help button just emits a signal; what opens is
 * decided by whoever connected to it.
 */
#include "ui/failure_list_window.h"

#include <algorithm>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/named_button.h"

namespace pelgrane::ui {

FailureListWindow::FailureListWindow(const std::vector<engine::FailedItem>& items, const QString& listFile,
                                     QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("failureList"));
  setWindowTitle(QStringLiteral("下载失败的宝贝"));
  setAccessibleName(windowTitle());
  // Closing deletes the window, so it must be created with new, and its creator has to drop its
  // pointer when it is destroyed.
  setAttribute(Qt::WA_DeleteOnClose);

  table_ = new QTableWidget(static_cast<int>(items.size()), 3, this);
  table_->setObjectName(QStringLiteral("failureTable"));
  table_->setHorizontalHeaderLabels({QStringLiteral("宝贝ID"), QStringLiteral("标题"), QStringLiteral("失败原因")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->setVisible(false);
  table_->setWordWrap(false);
  for (int row = 0; row < static_cast<int>(items.size()); ++row) {
    const engine::FailedItem& item = items[static_cast<std::size_t>(row)];
    const QString cells[3] = {QString::fromStdString(item.id), QString::fromStdString(item.title),
                              QString::fromStdString(engine::FailureReasonText(item.failure))};
    for (int column = 0; column < 3; ++column) {
      auto* cell = new QTableWidgetItem(cells[column]);
      cell->setToolTip(cells[column]);  // long titles and reasons are cut in the cell
      table_->setItem(row, column, cell);
    }
  }
  table_->resizeColumnsToContents();
  // Capped after the columns were fitted to their contents: a title column of 400 shrinks to 220,
  // one of 150 stays at 150.
  table_->setColumnWidth(1, std::min(table_->columnWidth(1), 220));
  table_->horizontalHeader()->setStretchLastSection(true);
  // The sum sets the window's width further down: 700 gives 760, 300 would give 360 and is raised
  // to 520, 1200 is held at 980.
  int columnsWidth = 0;
  for (int column = 0; column < 3; ++column) columnsWidth += table_->columnWidth(column);

  // Without a saved list the label is still created, but stays empty and hidden.
  auto* where = new QLabel(listFile.isEmpty() ? QString() : QStringLiteral("这份清单也保存在：") + listFile, this);
  where->setObjectName(QStringLiteral("failureListFile"));
  where->setWordWrap(true);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  where->setVisible(!listFile.isEmpty());

  help_ = NamedButton(QStringLiteral("查看更多帮助"), "failureListHelp", this);
  auto* close = NamedButton(QStringLiteral("关闭"), "failureListClose", this);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(help_);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addWidget(where);
  layout->addLayout(buttons);
  // Wide enough for whole reasons where the screen allows; long titles are the ones cut.
  resize(std::clamp(columnsWidth + 60, 520, 980), 360);

  connect(help_, &QPushButton::clicked, this, &FailureListWindow::helpRequested);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

}  // namespace pelgrane::ui
