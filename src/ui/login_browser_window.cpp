/*
 * Builds a modal login dialog in one of three forms, chosen once in the constructor: an embedded
 * browser, a pane that waits for an external one, or a box for pasted cookies. In the external
 * form, showing the dialog starts the pane, its ended signal records the outcome, and rejecting
 * cancels a running login before the dialog closes. The paste form imports on request and stays
 * open. The pointers belonging to a form that was not chosen stay null.
 */
#include "ui/login_browser_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "net/cookie_store.h"
#include "ui/external_login_pane.h"
#include "ui/pasted_cookies.h"

namespace pelgrane::ui {

LoginBrowserWindow::LoginBrowserWindow(const std::string& loginPageAddress, QWidget* parent, bool embedded,
                                       const login::LoginRequest* external)
    : QDialog(parent), loginPageAddress_(loginPageAddress) {
  setObjectName(QStringLiteral("loginBrowserWindow"));
  setWindowTitle(QStringLiteral("浏览器（在店铺采集不能列出宝贝的情况下，登陆一下淘宝即可列出）"));
  setAccessibleName(windowTitle());
  setModal(true);
  setFixedSize(596, 471);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  browser_ = MakeBrowserPane(QStringLiteral("淘宝登录"), loginPageAddress, QStringLiteral("loginPage"), this, embedded);
  auto* note = new QLabel(QStringLiteral("1.请勿担心安全问题，本页面是淘宝官网网页！\n"
                                         "2.如果担心安全问题，建议使用小号或子账号登陆。\n"
                                         "3.登陆成功后，关闭该窗口即可！"),
                          this);
  note->setObjectName(QStringLiteral("loginNote"));
  note->setAccessibleName(QStringLiteral("说明"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(browser_);
  // The embedded form wins even when `external` is given; it needs both the caller's wish and a
  // build that has the browser.
  if (embedded && WebBrowserBuilt()) {
    // 384 of the 471 pixels leave 87 for the note, the spacing and the bottom margin of 4.
    browser_->setFixedSize(596, 384);
    layout->addWidget(note, 1);
  } else if (external != nullptr && !external->browser.empty()) {
    note->setText(
        QStringLiteral("1.请勿担心安全问题，打开的是您自己的浏览器和淘宝官网网页！\n"
                       "2.如果担心安全问题，建议使用小号或子账号登陆。\n"
                       "3.登录成功后关闭浏览器，或点击“完成”。"));
    note->setWordWrap(true);
    note->setContentsMargins(8, 0, 8, 0);
    browser_->hide();
    external_ = new ExternalLoginPane(*external, this);
    layout->addWidget(external_, 1);
    layout->addWidget(note);
    connect(external_, &ExternalLoginPane::ended, this, [this](int end) {
      loginEnd_ = end;
      // A successful login closes the window; any other end leaves it open, unless reject() was
      // waiting for this signal. Both cases use accept(), so the outcome is read from LoginEnd(),
      // not from the dialog's result.
      if (closeWhenEnded_ || end == static_cast<int>(login::LoginEnd::LoggedIn)) {
        closeWhenEnded_ = false;
        QDialog::accept();
      }
    });
    // Names the base class to bypass the override below, so this choice closes the window without
    // the cancel-and-wait step.
    connect(external_, &ExternalLoginPane::closeChosen, this, [this] { QDialog::reject(); });
  } else {
    // The reason is shown only if an external browser was wanted but none was named; with no
    // request at all the note starts with the instructions.
    BuildPasteBox(layout, external != nullptr ? QString::fromStdString(login::NoBrowserMessage()) : QString());
  }
  QCoreApplication::processEvents();
}

void LoginBrowserWindow::BuildPasteBox(QVBoxLayout* layout, const QString& why) {
  // Found by object name, so the constructor must have named the note before calling this.
  auto* note = findChild<QLabel*>(QStringLiteral("loginNote"));
  note->setText((why.isEmpty() ? QString() : why + QLatin1Char('\n')) +
                QStringLiteral("1.点击“用浏览器打开”，在您自己的浏览器中登录淘宝。\n"
                               "2.登录后在浏览器的开发者工具中复制该页面请求的 Cookie 一行，粘贴到下面并导入。\n"
                               "3.导入成功后，关闭该窗口即可！"));
  note->setWordWrap(true);
  note->setContentsMargins(8, 0, 8, 0);
  layout->addWidget(note);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 0, 8, 0);
  auto* caption = new QLabel(QStringLiteral("Cookie："), this);
  cookieBox_ = new QLineEdit(this);
  cookieBox_->setObjectName(QStringLiteral("cookiePaste"));
  cookieBox_->setAccessibleName(QStringLiteral("粘贴 Cookie"));
  cookieBox_->setPlaceholderText(QStringLiteral("例如 _tb_token_=…; cookie2=…"));
  caption->setBuddy(cookieBox_);
  auto* import = new QPushButton(QStringLiteral("导入"), this);
  import->setObjectName(QStringLiteral("importCookies"));
  import->setAccessibleName(QStringLiteral("导入 Cookie"));
  row->addWidget(caption);
  row->addWidget(cookieBox_, 1);
  row->addWidget(import);
  layout->addLayout(row);
  importResult_ = new QLabel(this);
  importResult_->setObjectName(QStringLiteral("cookieImportResult"));
  importResult_->setWordWrap(true);
  importResult_->setContentsMargins(8, 0, 8, 0);
  layout->addWidget(importResult_);
  connect(import, &QPushButton::clicked, this, &LoginBrowserWindow::ImportPastedCookies);
  connect(cookieBox_, &QLineEdit::returnPressed, this, &LoginBrowserWindow::ImportPastedCookies);
}

void LoginBrowserWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The browser opens with the window, not before: a window made and never shown starts nothing.
  if (external_ != nullptr && loginEnd_ < 0) external_->Start();
}

void LoginBrowserWindow::reject() {
  // Closing while the browser is open gives the login up; the window goes once the browser has.
  if (external_ != nullptr && external_->Running()) {
    // Set before Cancel(), so that it already holds if the pane reports its end during that call.
    // The window stays visible until then, and the ended handler closes it.
    closeWhenEnded_ = true;
    external_->Cancel();
    return;
  }
  QDialog::reject();
}

void LoginBrowserWindow::ImportPastedCookies() {
  const PastedCookies cookies = PastedCookieLines(cookieBox_->text(), loginPageAddress_);
  if (!cookies.error.isEmpty()) {
    // The pasted text stays in the box after an error, so it can be corrected and tried again.
    importResult_->setText(cookies.error);
    return;
  }
  int taken = 0;
  // The total adds up what each line's import returns, so several pasted lines give one figure.
  for (const std::string& line : cookies.lines) taken += net::ImportCookies(line, cookies.host);
  importResult_->setText(QStringLiteral("已导入 %1 个 Cookie。").arg(taken));
  // The cookies are secrets of the user's login: they do not stay on screen.
  cookieBox_->clear();
}

}  // namespace pelgrane::ui
