#pragma once
// The login window's pane without the embedded browser: the user's own browser opens on the
// login page and this pane waits for the login ("完成" takes it as it is, "取消" gives it up),
// with a busy bar meanwhile and the outcome once the browser is closed. The wait runs on a
// thread of its own; the pane learns of its end on the window thread.
#include <QWidget>
#include <memory>
#include <thread>

#include "login/browser_login.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pelgrane::ui {

class ExternalLoginPane : public QWidget {
  Q_OBJECT
 public:
  ExternalLoginPane(login::LoginRequest request, QWidget* parent = nullptr);
  // Gives up a login still waiting and waits for the browser to close.
  ~ExternalLoginPane() override;

  void Start();
  bool Running() const { return running_; }
  // "取消" while waiting: the browser is closed and nothing is imported.
  void Cancel();

  QLabel* Status() const { return status_; }
  QPushButton* FinishButton() const { return finish_; }
  QPushButton* CancelButton() const { return cancel_; }
  // The browser's debugging port once it listens (tests play the user through it).
  int DebuggingPort() const;

 signals:
  void ended(int loginEnd);  // a login::LoginEnd
  void closeChosen();        // "关闭" once the wait is over

 private:
  void OnEnded(const login::LoginOutcome& outcome);

  std::unique_ptr<login::BrowserLogin> login_;
  std::thread worker_;
  bool running_ = false;
  QLabel* status_;
  QProgressBar* progress_;
  QPushButton* finish_;
  QPushButton* cancel_;
};

}  // namespace pelgrane::ui
