#pragma once
// The edit box of "操作记录", bound to the core's OperationLog. Workers append from any thread
// without waiting: the pieces are collected and, once per turn of the window's event loop,
// inserted at the end together, which is then scrolled into view. The box is read by the user,
// never edited.
#include <QPlainTextEdit>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/operation_log.h"

namespace pelgrane::ui {

class LogView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit LogView(app::OperationLog& log, QWidget* parent = nullptr);
  ~LogView() override;

 private:
  void AppendPending();

  app::OperationLog& log_;
  app::SubscriptionId subscription_ = 0;
  std::uint64_t sequence_ = 0;

  // Filled by the log's observer on any thread; held only to append or to take the whole.
  std::mutex pendingMutex_;
  std::vector<app::LogEntry> pending_;
  bool appendQueued_ = false;
};

}  // namespace pelgrane::ui
