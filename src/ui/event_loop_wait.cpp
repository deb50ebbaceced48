/*
 * Lets the window thread wait for a network transfer without freezing: a nested event loop runs
 * until the transfer finishes or the deadline passes. One atomic flag, set when the program ends
 * and not cleared here, turns later waits into plain polling.
 */
#include "ui/event_loop_wait.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <thread>

namespace pelgrane::ui {
namespace {

std::atomic<bool> programEnding{false};

void WaitPlainly(net::PendingWait& pending, std::chrono::steady_clock::time_point deadline) {
  while (!pending.Finished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void WaitWithEvents(net::PendingWait& pending, std::chrono::steady_clock::time_point deadline) {
  if (programEnding.load()) {
    WaitPlainly(pending, deadline);
    return;
  }
  if (pending.Finished()) return;
  const auto remaining =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (remaining.count() <= 0) return;

  QEventLoop loop;
  // Called on the network thread; the hook's contract drops it before the loop goes away.
  pending.NotifyOnFinish([&loop] { QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection); });
  QTimer deadlineTimer;
  deadlineTimer.setSingleShot(true);
  QObject::connect(&deadlineTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The added millisecond makes up for the truncation above, so the timer does not fire early. The
  // cap of 24 hours, 86,400,000 ms, keeps the value within int.
  deadlineTimer.start(static_cast<int>(std::min<long long>(remaining.count() + 1, 24LL * 3600 * 1000)));
  // The transfer may have ended during the set-up above; this second test avoids entering the loop
  // for nothing.
  if (pending.Finished()) return;
  loop.exec();
}

}  // namespace

net::WaitHook EventLoopWaitHook() { return WaitWithEvents; }

void MarkProgramEnding() { programEnding = true; }

const std::atomic<bool>* ProgramEndingFlag() { return &programEnding; }

}  // namespace pelgrane::ui
