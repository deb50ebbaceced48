#pragma once
// The "3" button's window: the Taobao login page in an embedded browser. The browser shares
// its cookies with the page requests, so shop and category listings are requested with the
// login's cookies once the user has logged in here. Closing it is the only way out.
#include <QDialog>
#include <string>

namespace pelgrane::ui {

class LoginBrowserWindow : public QDialog {
  Q_OBJECT
 public:
  LoginBrowserWindow(const std::string& loginPageAddress, QWidget* parent = nullptr);
  QWidget* Browser() const { return browser_; }

 private:
  QWidget* browser_;
};

}  // namespace pelgrane::ui
