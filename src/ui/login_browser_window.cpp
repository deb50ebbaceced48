#include "ui/login_browser_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/web_browser.h"

namespace pelgrane::ui {

LoginBrowserWindow::LoginBrowserWindow(const std::string& loginPageAddress, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("loginBrowserWindow"));
  setWindowTitle(QStringLiteral("浏览器（在店铺采集不能列出宝贝的情况下，登陆一下淘宝即可列出）"));
  setAccessibleName(windowTitle());
  setModal(true);
  setFixedSize(596, 471);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  browser_ = MakeBrowserPane(QStringLiteral("淘宝登录"), loginPageAddress, QStringLiteral("loginPage"), this);
  browser_->setFixedSize(596, 384);
  auto* note = new QLabel(QStringLiteral("1.请勿担心安全问题，本页面是淘宝官网网页！\n"
                                         "2.如果担心安全问题，建议使用小号或子账号登陆。\n"
                                         "3.登陆成功后，关闭该窗口即可！"),
                          this);
  note->setObjectName(QStringLiteral("loginNote"));
  note->setAccessibleName(QStringLiteral("说明"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(browser_);
  layout->addWidget(note, 1);
  QCoreApplication::processEvents();
}

}  // namespace pelgrane::ui
