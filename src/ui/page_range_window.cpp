/*
 * Asks for a start and an end page and accepts the dialog only once the range passes the check
 * against the total number of pages. The wording, parsing and checking come from the collect
 * functions; this code converts between GBK and QString and shows the verdict. A refused entry
 * leaves the dialog open with the reason below the fields.
 */
#include "ui/page_range_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace pelgrane::ui {

PageRangeWindow::PageRangeWindow(int totalPages, QWidget* parent) : QDialog(parent), totalPages_(totalPages) {
  setWindowTitle(FromGbk(collect::PageRangeCaption()));
  setFixedSize(361, 169);
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  icon->setAccessibleName(QStringLiteral("图标"));
  auto* prompt = new QLabel(FromGbkLines(collect::PageRangePrompt()).trimmed(), this);
  prompt->setWordWrap(true);
  prompt->setAccessibleName(prompt->text());

  auto* from = new QLabel(QStringLiteral("从"), this);
  auto* to = new QLabel(QStringLiteral("至"), this);
  start_ = new QLineEdit(this);
  end_ = new QLineEdit(this);
  start_->setObjectName(QStringLiteral("startPage"));
  end_->setObjectName(QStringLiteral("endPage"));
  start_->setAccessibleName(from->text());
  end_->setAccessibleName(to->text());
  start_->setFixedWidth(60);
  end_->setFixedWidth(60);
  from->setBuddy(start_);
  to->setBuddy(end_);
  confirm_ = new QPushButton(QStringLiteral("确定"), this);
  confirm_->setAccessibleName(confirm_->text());
  // Makes Enter in either page field act like a click on this button.
  confirm_->setDefault(true);
  message_ = new QLabel(FromGbk(collect::PageRangeFirstMessage()), this);
  message_->setObjectName(QStringLiteral("message"));
  message_->setAccessibleName(QStringLiteral("提示信息"));
  message_->setStyleSheet(QStringLiteral("color: #c0392b;"));

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addWidget(prompt, 1);
  auto* pages = new QHBoxLayout;
  pages->addWidget(from);
  pages->addWidget(start_);
  pages->addSpacing(8);
  pages->addWidget(to);
  pages->addWidget(end_);
  pages->addStretch(1);
  pages->addWidget(confirm_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(pages);
  layout->addWidget(message_);

  connect(confirm_, &QPushButton::clicked, this, &PageRangeWindow::Confirm);
}

// Both fields are parsed and judged together on every press. `range_` is written only for an
// accepted range, and before accept(), so it is in place when the dialog's result reaches the
// caller.
void PageRangeWindow::Confirm() {
  const collect::PageRange range = collect::PageRangeFromTexts(ToGbk(start_->text()), ToGbk(end_->text()));
  const collect::PageRangeVerdict verdict = collect::CheckPageRange(range, totalPages_);
  if (verdict != collect::PageRangeVerdict::Accepted) {
    message_->setText(FromGbk(collect::PageRangeMessage(verdict)));
    // Needed because an accepted range hides the label, which would otherwise stay hidden if the
    // same dialog were shown again.
    message_->show();
    return;
  }
  message_->hide();
  range_ = range;
  accept();
}

// Ignoring the event keeps the window open when its close box is used.
void PageRangeWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace pelgrane::ui
