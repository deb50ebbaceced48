#pragma once
// The longest gap between two ticks of a 5 ms timer on the window thread: how long the
// window's event loop was kept from running (input, painting) at its worst.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace pelgrane::bench {

class StallMeter : public QObject {
 public:
  StallMeter();
  // Starts a new phase: forgets the gaps seen so far.
  void Reset();
  double LongestGapMs() const { return longestNs_ / 1e6; }
  // When the longest gap ended, in ms since Reset.
  double LongestGapEndMs() const { return (longestEndNs_ - startNs_) / 1e6; }
  int GapsOver100Ms() const { return over100_; }
  long Ticks() const { return ticks_; }

 private:
  void Tick();

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 lastNs_ = 0;
  qint64 startNs_ = 0;
  qint64 longestNs_ = 0;
  qint64 longestEndNs_ = 0;
  int over100_ = 0;
  long ticks_ = 0;
};

}  // namespace pelgrane::bench
