#pragma once
// The notice a blocked run shows: a host asked for a login or a verification, every worker is
// paused. "登录" opens the login browser and goes on once it is closed; "继续" goes on at once.
// Not modal: the log stays readable and "停止" stays at hand.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace pelgrane::ui {

class BlockNoticeWindow : public QDialog {
  Q_OBJECT
 public:
  explicit BlockNoticeWindow(QWidget* parent = nullptr);
  void ShowForHost(const QString& host);
  // The text for a listing's result page turned away; the caller shows the window (modal).
  void SetListingHost(const QString& host);

  QLabel* Text() const { return text_; }
  QPushButton* LoginButton() const { return login_; }
  QPushButton* ResumeButton() const { return resume_; }

 signals:
  void loginChosen();
  void resumeChosen();

 private:
  QLabel* text_ = nullptr;
  QPushButton* login_ = nullptr;
  QPushButton* resume_ = nullptr;
};

}  // namespace pelgrane::ui
