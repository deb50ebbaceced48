/*
 * Builds the small dialog that reports a blocked host and turns its two buttons into signals. It
 * decides nothing itself: the owner fills in the text through one of the two host methods and acts
 * on loginChosen or resumeChosen.
 */
#include "ui/block_notice_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelgrane::ui {

BlockNoticeWindow::BlockNoticeWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("blockNotice"));
  setWindowTitle(QStringLiteral("访问受限"));
  setModal(false);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("blockNoticeText"));
  text_->setWordWrap(true);
  login_ = new QPushButton(QStringLiteral("登录"), this);
  login_->setObjectName(QStringLiteral("blockLogin"));
  resume_ = new QPushButton(QStringLiteral("继续"), this);
  resume_->setObjectName(QStringLiteral("blockResume"));
  // Enter in the dialog then chooses the login.
  login_->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(login_);
  buttons->addWidget(resume_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);
  setMinimumWidth(380);

  connect(login_, &QPushButton::clicked, this, [this] {
    // Hiding comes first so that the notice is gone before a directly connected slot opens another
    // window. It also ends a running exec(), which returns 0 for both buttons, so a modal caller
    // has to learn the choice from the signals.
    hide();
    emit loginChosen();
  });
  connect(resume_, &QPushButton::clicked, this, [this] {
    hide();
    emit resumeChosen();
  });
}

void BlockNoticeWindow::ShowForHost(const QString& host) {
  text_->setText(QStringLiteral("网站 %1 要求登录或验证，全部下载已暂停，没有宝贝因此算作失败。\n"
                                "点“登录”在浏览器中登录淘宝（或完成验证），关闭浏览器后自动继续；"
                                "也可以过一会儿直接点“继续”。")
                     .arg(host));
  // show() does nothing for a window already visible, so a second block relies on the next two
  // calls to bring it forward.
  show();
  raise();
  activateWindow();
}

void BlockNoticeWindow::SetListingHost(const QString& host) {
  text_->setText(QStringLiteral("网站 %1 要求登录或验证，宝贝列表暂停读取。\n"
                                "点“登录”在浏览器中登录淘宝（或完成验证），关闭浏览器后重新读取这一页；"
                                "也可以过一会儿直接点“继续”。关闭本窗口则不再读取，列表不完整。")
                     .arg(host));
}

}  // namespace pelgrane::ui
