#pragma once
// The operation log "操作记录": an append-only GBK text that every part writes progress
// lines into, from any thread. Each AppendLog call is one whole insertion: text from
// different threads may interleave only between calls, never inside one. Nothing ever
// clears or trims it.
//
// Observers get every appended piece in the order it was stored, each with a sequence
// number. A view subscribes first, then reads Snapshot(), and applies only entries whose
// sequence is higher than the snapshot's: nothing is missed and nothing shown twice.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "app/clock.h"
#include "app/observer_list.h"

namespace pelgrane::app {

struct LogEntry {
  std::uint64_t sequence = 0;  // 1 for the first append
  std::string text;            // GBK, exactly as appended
};

struct LogSnapshot {
  std::uint64_t sequence = 0;  // the last entry contained in `text`
  std::string text;
};

// The log's initial content (GBK): two paragraphs of introduction.
const std::string& InitialLogText();

class OperationLog {
 public:
  // The clock must outlive the log.
  explicit OperationLog(const Clock& clock = DefaultClock());
  OperationLog(const OperationLog&) = delete;
  OperationLog& operator=(const OperationLog&) = delete;

  // Appends `text` (GBK) as it is; callers normally pass one whole line.
  void AppendLog(std::string_view text);

  // Appends LogTimestamp() + message + "\r\n".
  void AppendLogLine(std::string_view message);

  std::string Text() const;
  LogSnapshot Snapshot() const;

  SubscriptionId Subscribe(ObserverList<LogEntry>::Callback callback);
  void Unsubscribe(SubscriptionId id);

 private:
  const Clock& clock_;
  mutable std::mutex mutex_;
  std::string text_;
  std::uint64_t sequence_ = 0;
  ObserverList<LogEntry> observers_;
};

}  // namespace pelgrane::app
