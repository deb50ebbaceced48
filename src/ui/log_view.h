#pragma once
// The edit box of "操作记录", bound to the core's OperationLog. Workers append from any thread
// without waiting: each appended piece is queued onto the window thread and inserted at the end,
// which is then scrolled into view. The box is read by the user, never edited.
#include <QPlainTextEdit>
#include <cstdint>

#include "app/operation_log.h"

namespace pelgrane::ui {

class LogView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit LogView(app::OperationLog& log, QWidget* parent = nullptr);
  ~LogView() override;

 private:
  void Append(const app::LogEntry& entry);

  app::OperationLog& log_;
  app::SubscriptionId subscription_ = 0;
  std::uint64_t sequence_ = 0;
};

}  // namespace pelgrane::ui
