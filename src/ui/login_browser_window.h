#pragma once
// The "3" button's window: the Taobao login page in an embedded browser. The browser shares
// its cookies with the page requests, so shop and category listings are requested with the
// login's cookies once the user has logged in here. Closing it is the only way out.
// Without the embedded browser (the Windows build) the page opens in the user's own browser,
// and the cookie line of the logged-in tab is pasted into a box and imported instead.
#include <QDialog>
#include <string>

#include "ui/web_browser.h"

class QLabel;
class QLineEdit;

namespace pelgrane::ui {

class LoginBrowserWindow : public QDialog {
  Q_OBJECT
 public:
  LoginBrowserWindow(const std::string& loginPageAddress, QWidget* parent = nullptr,
                     bool embedded = WebBrowserBuilt());
  QWidget* Browser() const { return browser_; }
  // Without the embedded browser: the paste box and the import's outcome (null otherwise).
  QLineEdit* CookieBox() const { return cookieBox_; }
  QLabel* ImportResult() const { return importResult_; }

 private:
  void ImportPastedCookies();

  std::string loginPageAddress_;
  QWidget* browser_;
  QLineEdit* cookieBox_ = nullptr;
  QLabel* importResult_ = nullptr;
};

}  // namespace pelgrane::ui
