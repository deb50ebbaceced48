#pragma once
// The start-up splash: a picture, a status line and a progress bar, shown while the core starts.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace pelgrane::ui {

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  SplashWindow();

  void SetStatus(const QString& text);
  void SetProgress(int value);
  QString Status() const;
  int Progress() const;

 private:
  QLabel* status_;
  QProgressBar* progress_;
};

}  // namespace pelgrane::ui
