#pragma once
// The "3" button's window: the Taobao login page in an embedded browser. The browser shares
// its cookies with the page requests, so shop and category listings are requested with the
// login's cookies once the user has logged in here. Closing it is the only way out.
// Without the embedded browser (the Windows build) the user's own browser (Edge, Chrome,
// Chromium) opens on the login page with a profile of the tool's own, and the window waits for
// the login (ExternalLoginPane); it closes by itself once the cookies are in. Only when no such
// browser is found is the cookie line of a logged-in tab pasted into a box and imported instead.
#include <QDialog>
#include <string>

#include "login/browser_login.h"
#include "ui/web_browser.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace pelgrane::ui {

class ExternalLoginPane;

class LoginBrowserWindow : public QDialog {
  Q_OBJECT
 public:
  // `external`: how the user's own browser is started when there is no embedded one; none (or
  // one without a browser) leaves the paste box.
  LoginBrowserWindow(const std::string& loginPageAddress, QWidget* parent = nullptr, bool embedded = WebBrowserBuilt(),
                     const login::LoginRequest* external = nullptr);
  QWidget* Browser() const { return browser_; }
  // The wait for the user's own browser (null with the embedded browser or the paste box).
  ExternalLoginPane* External() const { return external_; }
  // The login's end once the user's own browser was used (a login::LoginEnd), -1 before.
  int LoginEnd() const { return loginEnd_; }

  void reject() override;

  // Without the embedded browser: the paste box and the import's outcome (null otherwise).
  QLineEdit* CookieBox() const { return cookieBox_; }
  QLabel* ImportResult() const { return importResult_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ImportPastedCookies();
  void BuildPasteBox(QVBoxLayout* layout, const QString& why);

  std::string loginPageAddress_;
  QWidget* browser_;
  QLineEdit* cookieBox_ = nullptr;
  QLabel* importResult_ = nullptr;
  ExternalLoginPane* external_ = nullptr;
  bool closeWhenEnded_ = false;
  int loginEnd_ = -1;
};

}  // namespace pelgrane::ui
