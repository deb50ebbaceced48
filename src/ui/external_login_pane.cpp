/*
 * Shows the state of a login made in an outside browser and lets the user finish it or give it up.
 * Start runs the blocking login on a worker thread; the buttons just pass requests to the login
 * object, and the outcome comes back to OnEnded as a call queued to the window thread. The running
 * flag and the widgets belong to the window thread and have no lock.
 */
#include "ui/external_login_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelgrane::ui {

ExternalLoginPane::ExternalLoginPane(login::LoginRequest request, QWidget* parent)
    : QWidget(parent), login_(std::make_unique<login::BrowserLogin>(std::move(request))) {
  setObjectName(QStringLiteral("externalLogin"));
  status_ = new QLabel(QStringLiteral("请在打开的浏览器中登录淘宝，登录成功后关闭浏览器即可"), this);
  status_->setObjectName(QStringLiteral("loginStatus"));
  status_->setWordWrap(true);
  status_->setAccessibleName(QStringLiteral("登录状态"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("loginProgress"));
  progress_->setRange(0, 0);  // busy: how long a login takes is the user's
  progress_->setTextVisible(false);
  progress_->setAccessibleName(QStringLiteral("等待登录"));
  finish_ = new QPushButton(QStringLiteral("完成"), this);
  finish_->setObjectName(QStringLiteral("loginFinish"));
  finish_->setToolTip(QStringLiteral("已经登录：读取登录信息并关闭浏览器"));
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  cancel_->setObjectName(QStringLiteral("loginCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(finish_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addWidget(status_);
  layout->addWidget(progress_);
  layout->addLayout(buttons);
  layout->addStretch(1);
  // The pane still counts as running after this click, so the cancel button keeps working until
  // the outcome arrives.
  connect(finish_, &QPushButton::clicked, this, [this] {
    if (!running_) return;
    login_->Finish();
    finish_->setEnabled(false);
    status_->setText(QStringLiteral("正在读取登录信息…"));
  });
  // One button with two roles: it gives up a running login, and otherwise asks the owner to close
  // the pane.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (running_) {
      Cancel();
    } else {
      emit closeChosen();
    }
  });
}

ExternalLoginPane::~ExternalLoginPane() {
  // Cancelling first lets Run return, so the join can end. Destroying a thread that is still
  // joinable would terminate the program, and the worker uses login_ until it is joined.
  if (worker_.joinable()) {
    login_->Cancel();
    worker_.join();
  }
}

void ExternalLoginPane::Start() {
  // Assigning a new thread over a joinable one would terminate the program as well.
  if (running_ || worker_.joinable()) return;
  running_ = true;
  worker_ = std::thread([this] {
    const login::LoginOutcome outcome = login_->Run();
    // Queued to the window thread; dropped when the pane is gone by then.
    QMetaObject::invokeMethod(
        this, [this, outcome] { OnEnded(outcome); }, Qt::QueuedConnection);
  });
}

void ExternalLoginPane::Cancel() {
  if (!running_) return;
  login_->Cancel();
  finish_->setEnabled(false);
  cancel_->setEnabled(false);
  status_->setText(QStringLiteral("正在关闭浏览器…"));
}

int ExternalLoginPane::DebuggingPort() const { return login_->DebuggingPort(); }

void ExternalLoginPane::OnEnded(const login::LoginOutcome& outcome) {
  // The worker posts this call as its last act, so the join is short.
  if (worker_.joinable()) worker_.join();
  running_ = false;
  status_->setText(QString::fromStdString(outcome.message));
  // A range with an end stops the busy animation, and the value 1 of 1 shows a full bar.
  progress_->setRange(0, 1);
  progress_->setValue(1);
  finish_->hide();
  cancel_->setText(QStringLiteral("关闭"));
  cancel_->setEnabled(true);
  // Emitted last, so that a slot looking at the pane finds it already in its ended state.
  emit ended(static_cast<int>(outcome.end));
}

}  // namespace pelgrane::ui
