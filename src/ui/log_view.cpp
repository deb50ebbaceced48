/*
 * Shows a log that may grow on other threads: the observer queues entries, and AppendPending joins
 * the new ones into one insertion on the window thread.
 */
#include "ui/log_view.h"

#include <QMetaObject>
#include <QScrollBar>

#include "ui/qt_text.h"

namespace pelgrane::ui {

LogView::LogView(app::OperationLog& log, QWidget* parent) : QPlainTextEdit(parent), log_(log) {
  setObjectName(QStringLiteral("operationLog"));
  setAccessibleName(QStringLiteral("操作记录"));
  setReadOnly(true);
  // Otherwise each insertion would add to an undo history nobody can use.
  setUndoRedoEnabled(false);
  // A run logs several lines per item; laying out and scrolling once per burst keeps the
  // window responsive.
  subscription_ = log_.Subscribe([this](const app::LogEntry& entry) {
    std::lock_guard lock(pendingMutex_);
    pending_.push_back(entry);
    if (appendQueued_) return;
    appendQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { AppendPending(); }, Qt::QueuedConnection);
  });
  // Subscribing first leaves no gap; entries also covered by the snapshot are dropped later by
  // their sequence number.
  const app::LogSnapshot snapshot = log_.Snapshot();
  sequence_ = snapshot.sequence;
  setPlainText(FromGbkLines(snapshot.text));
}

LogView::~LogView() { log_.Unsubscribe(subscription_); }

void LogView::AppendPending() {
  std::vector<app::LogEntry> entries;
  {
    std::lock_guard lock(pendingMutex_);
    entries.swap(pending_);
    appendQueued_ = false;
  }
  QString text;
  for (const app::LogEntry& entry : entries) {
    if (entry.sequence <= sequence_) continue;  // already in the snapshot
    sequence_ = entry.sequence;
    text += FromGbkLines(entry.text);
  }
  if (text.isEmpty()) return;
  // insertPlainText writes at the text cursor, which the user may have moved by clicking into the
  // box.
  moveCursor(QTextCursor::End);
  ensureCursorVisible();
  insertPlainText(text);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace pelgrane::ui
