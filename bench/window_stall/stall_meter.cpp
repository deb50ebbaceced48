/*
 * Measures the time between timer ticks, so a blocked event loop shows up as one long gap once it
 * runs again.
 */
#include "stall_meter.h"

namespace pelgrane::bench {

StallMeter::StallMeter() {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(5);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  clock_.start();
  Reset();
  timer_.start();
}

void StallMeter::Reset() {
  // Reset stands in for a tick, so the next gap starts here.
  lastNs_ = startNs_ = longestEndNs_ = clock_.nsecsElapsed();
  longestNs_ = 0;
  over100_ = 0;
  ticks_ = 0;
}

void StallMeter::Tick() {
  const qint64 now = clock_.nsecsElapsed();
  const qint64 gap = now - lastNs_;
  lastNs_ = now;
  ++ticks_;
  if (gap > longestNs_) {
    longestNs_ = gap;
    longestEndNs_ = now;
  }
  if (gap > 100'000'000) ++over100_;
}

}  // namespace pelgrane::bench
