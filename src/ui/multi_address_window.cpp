/*
 * Shows a modal dialog for editing several addresses as plain text and counts the lines while the
 * user types. Text is GBK outside the dialog and QString inside, converted on the way in by the
 * constructor and on the way out by EditorText. Saving only accepts the dialog, so the caller
 * reads EditorText afterwards, while the object still exists.
 */
#include "ui/multi_address_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "collect/multi_address_editor.h"
#include "ui/qt_text.h"

namespace pelgrane::ui {

MultiAddressWindow::MultiAddressWindow(const std::string& initialText, const std::string& taobaoItemHost,
                                       QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("请按照提示输入"));
  setFixedSize(522, 403);
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* prompt = new QLabel(FromGbkLines(collect::EditorPromptText(taobaoItemHost)), this);
  prompt->setAccessibleName(prompt->text());
  prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("addresses"));
  editor_->setAccessibleName(QStringLiteral("宝贝地址"));
  editor_->setFixedSize(512, 271);
  // Without wrapping, a long address stays on one visible line, so what the user sees matches the
  // counted lines.
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Filled before textChanged is connected, so the initial text does not update the counter.
  editor_->setPlainText(FromGbkLines(initialText));
  counter_ = new QLabel(FromGbk(collect::LineCounterFormat()), this);
  counter_->setObjectName(QStringLiteral("lineCounter"));
  counter_->setAccessibleName(QStringLiteral("行数"));
  save_ = new QPushButton(QStringLiteral("确定保存"), this);
  cancel_ = new QPushButton(QStringLiteral("取消退出"), this);
  save_->setAccessibleName(save_->text());
  cancel_->setAccessibleName(cancel_->text());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(counter_);
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 6, 5, 6);
  layout->addWidget(prompt);
  layout->addWidget(editor_);
  layout->addLayout(buttons);

  // The counter keeps its format text until the first change.
  connect(editor_, &QPlainTextEdit::textChanged, this,
          [this] { counter_->setText(FromGbk(collect::LineCounterText(EditorText()))); });
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  // Cancelling leaves the edited text in the editor; only the dialog's result tells the two
  // endings apart.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

std::string MultiAddressWindow::EditorText() const { return ToGbkLines(editor_->toPlainText()); }

}  // namespace pelgrane::ui
