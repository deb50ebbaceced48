/*
 * Asks whether to quit, in a fixed-size modal dialog whose answer is the dialog result: accepted
 * for the first button, rejected for the second. It ends nothing itself; acting on the result is
 * left to the caller.
 */
#include "ui/exit_confirm_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pelgrane::ui {

ExitConfirmWindow::ExitConfirmWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("退出程序？"));
  setFixedSize(273, 163);
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  icon->setAccessibleName(QStringLiteral("图标"));
  auto* text = new QLabel(QStringLiteral("你是否确定退出程序！"), this);
  text->setAccessibleName(text->text());
  auto* ok = new QPushButton(QStringLiteral("确 定"), this);
  auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
  ok->setAccessibleName(ok->text());
  cancel->setAccessibleName(cancel->text());
  // Enter presses this button unless another one holds the focus, which favours staying in the
  // program.
  cancel->setDefault(true);

  auto* top = new QHBoxLayout;
  top->addSpacing(12);
  top->addWidget(icon);
  top->addSpacing(8);
  top->addWidget(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addLayout(top);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // QDialog also answers Escape with reject, so that counts as a cancel too.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace pelgrane::ui
