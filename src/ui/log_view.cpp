#include "ui/log_view.h"

#include <QMetaObject>
#include <QScrollBar>

#include "ui/qt_text.h"

namespace pelgrane::ui {

LogView::LogView(app::OperationLog& log, QWidget* parent) : QPlainTextEdit(parent), log_(log) {
  setObjectName(QStringLiteral("operationLog"));
  setAccessibleName(QStringLiteral("操作记录"));
  setReadOnly(true);
  setUndoRedoEnabled(false);
  subscription_ = log_.Subscribe([this](const app::LogEntry& entry) {
    QMetaObject::invokeMethod(this, [this, entry] { Append(entry); }, Qt::QueuedConnection);
  });
  const app::LogSnapshot snapshot = log_.Snapshot();
  sequence_ = snapshot.sequence;
  setPlainText(FromGbkLines(snapshot.text));
}

LogView::~LogView() { log_.Unsubscribe(subscription_); }

void LogView::Append(const app::LogEntry& entry) {
  if (entry.sequence <= sequence_) return;
  sequence_ = entry.sequence;
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
  insertPlainText(FromGbkLines(entry.text));
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace pelgrane::ui
