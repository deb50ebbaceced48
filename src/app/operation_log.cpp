/*
 * Keeps one growing text and passes each appended piece on to the observers. An append stores the
 * piece and queues its numbered entry under the mutex, then delivers with the mutex released.
 * Snapshots take the same mutex, so their number and text match.
 */
#include "app/operation_log.h"

#include "app/log_timestamp.h"
#include "text/charset.h"

namespace pelgrane::app {

const std::string& InitialLogText() {
  static const std::string text = text::Utf8ToGbk(
      "1、Pelgrane能批量复制淘宝、天猫上任何宝贝，让广大店主快速开店，每秒复制1-5个宝贝，快速稳定，"
      "让您把更多的时间放在如何发展店铺上。\r\n\r\n"
      "2、操作步聚：地址栏中粘贴待下载宝贝或店铺或分类的地址，点击“添加到列表”，再点击“生成数据包”"
      "便可下载完整宝贝信息。具体使用帮助请点软件上方菜单中的帮助或点软件右边链接。\r\n\r\n\r\n");
  return text;
}

OperationLog::OperationLog(const Clock& clock) : clock_(clock), text_(InitialLogText()) {}

void OperationLog::AppendLog(std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    text_.append(text);
    // Queued under the same lock as the append, so entries queue in text order.
    observers_.Enqueue({++sequence_, std::string(text)});
  }
  // Outside the lock, so a callback may call Text() or Snapshot() without deadlocking.
  observers_.Deliver();
}

void OperationLog::AppendLogLine(std::string_view message) {
  std::string line = LogTimestamp(clock_);
  line.append(message);
  line.append("\r\n");
  AppendLog(line);
}

std::string OperationLog::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

LogSnapshot OperationLog::Snapshot() const {
  std::lock_guard lock(mutex_);
  return {sequence_, text_};
}

SubscriptionId OperationLog::Subscribe(ObserverList<LogEntry>::Callback callback) {
  return observers_.Subscribe(std::move(callback));
}

void OperationLog::Unsubscribe(SubscriptionId id) { observers_.Unsubscribe(id); }

}  // namespace pelgrane::app
