// The login window without the embedded browser when the user's own browser is found: it opens
// that browser (this system's Chromium, headless here) on the test world's login page, waits
// with a busy bar and "完成"/"取消", and closes by itself once the login's cookies are in.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "layout_faults.h"
#include "login/browser_cookies.h"
#include "login/browser_user.h"
#include "net/cookie_store.h"
#include "support/stored_cookies.h"
#include "support/temp_folder.h"
#include "ui/external_login_pane.h"
#include "ui/login_browser_window.h"
#include "ui_test_registry.h"
#include "world/login_page.h"
#include "world/test_world.h"

namespace pelgrane::ui::testing {
using pelgrane::testing::StoreHolds;

// Runs a real LoginBrowserWindow against a local login page and plays the person at the browser.
// init() builds the login request that all the tests hand to the window by pointer. In the tests
// that start a browser, a BrowserUser given the same profile folder then acts on it, and the
// window has to notice the outcome by itself. Results are read from LoginEnd(), the pane's texts
// and the process-wide cookie store, which is why that store is cleared before and after each
// test.
class LoginWaitTest : public QObject {
  Q_OBJECT
 private:
  // A profile of each test's own: a kept profile stays logged in, as it should for the user.
  std::unique_ptr<pelgrane::testing::TempFolder> folder_;
  std::unique_ptr<world::TestWorld> world_;
  login::LoginRequest request_;

 private slots:
  // The order matters: the browser wrapper and the profile go into the new folder, and the page
  // address and cookie domain come from the running world. A failed check here keeps the test body
  // from running.
  void init() {
    net::ClearCookies();
    folder_ = std::make_unique<pelgrane::testing::TempFolder>();
    world_ = std::make_unique<world::TestWorld>(std::string());
    world::ServeLoginPage(*world_);
    request_ = {};
    request_.browser = pelgrane::testing::WriteHeadlessBrowserWrapper(folder_->path());
    QVERIFY2(!request_.browser.empty(), "no Chromium on PATH: scripts/install-deps.sh installs it");
    request_.profileFolder = folder_->path() / "browser-profile";
    request_.loginPageAddress = world::LoginPageAddress(*world_);
    request_.cookieNames = {"unb", "_nk_"};
    request_.domains = login::MarketplaceDomains({world_->HttpHost()});
  }
  void cleanup() {
    // The world goes before the folder, the reverse of the order in which init() made them.
    world_.reset();
    folder_.reset();
    net::ClearCookies();
  }

  void waitsForTheLoginAndClosesOnceTheCookiesAreIn() {
    LoginBrowserWindow window(request_.loginPageAddress, nullptr, false, &request_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ExternalLoginPane* pane = window.External();
    QVERIFY(pane != nullptr);
    QCOMPARE(pane->Status()->text(), QStringLiteral("请在打开的浏览器中登录淘宝，登录成功后关闭浏览器即可"));
    QVERIFY(pane->FinishButton()->isVisible() && pane->CancelButton()->isVisible());
    QCOMPARE(pane->CancelButton()->text(), QStringLiteral("取消"));
    QVERIFY(window.CookieBox() == nullptr);
    const QStringList faults = LayoutFaults(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QDir().mkpath(QStringLiteral(PELGRANE_SCREENSHOT_DIR));
    QVERIFY(window.grab().save(QStringLiteral(PELGRANE_SCREENSHOT_DIR "/login-wait.png")));

    pelgrane::testing::BrowserUser user(request_.profileFolder);
    QVERIFY(user.WaitForLoginForm());
    QVERIFY(user.LogIn("tester"));
    // Nothing clicks in the window here. The macro keeps the event loop turning while it polls, so
    // the window can see the cookies arrive and close within 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 60000);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(window.LoginEnd(), int(login::LoginEnd::LoggedIn));
    // "cookie2" is not in the request's cookieNames yet must be stored, so those names do not
    // limit what is taken over; "othersite" must stay out.
    QVERIFY(StoreHolds("cookie2") && StoreHolds("unb") && !StoreHolds("othersite"));
  }

  void closingTheWindowGivesTheLoginUpOnceTheBrowserIsClosed() {
    LoginBrowserWindow window(request_.loginPageAddress, nullptr, false, &request_);
    window.show();
    pelgrane::testing::BrowserUser user(request_.profileFolder);
    QVERIFY(user.WaitForLoginForm());
    window.reject();  // the close box
    // Checked before the event loop runs again: reject() must not hide the window at once, but
    // leave it up with the closing message until the browser has ended.
    QVERIFY(window.isVisible());
    QCOMPARE(window.External()->Status()->text(), QStringLiteral("正在关闭浏览器…"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 30000);
    QCOMPARE(window.LoginEnd(), int(login::LoginEnd::Cancelled));
    QVERIFY(net::ExportCookies().empty());
  }

  void aBrowserClosedWithoutALoginStaysOpenAndSaysSo() {
    LoginBrowserWindow window(request_.loginPageAddress, nullptr, false, &request_);
    window.show();
    pelgrane::testing::BrowserUser user(request_.profileFolder);
    QVERIFY(user.WaitForLoginForm());
    QVERIFY(user.CloseWindow());
    // The end is already NotLoggedIn while the window is still open, so LoginEnd() can be set
    // without the dialog closing.
    QTRY_COMPARE_WITH_TIMEOUT(window.LoginEnd(), int(login::LoginEnd::NotLoggedIn), 30000);
    QVERIFY(window.isVisible());
    QVERIFY(window.External()->Status()->text().contains(QStringLiteral("没有登录")));
    QCOMPARE(window.External()->CancelButton()->text(), QStringLiteral("关闭"));
    QTest::mouseClick(window.External()->CancelButton(), Qt::LeftButton);
    // No waiting is needed this time: with the browser already gone, the button closes the window
    // within the click.
    QVERIFY(!window.isVisible());
  }

  void withoutABrowserThePasteBoxNamesTheSetting() {
    // An empty program path stands for no browser found. The wrapper init() wrote is still in the
    // folder, so the zero starts below show that the window did not launch it.
    request_.browser.clear();
    LoginBrowserWindow window(request_.loginPageAddress, nullptr, false, &request_);
    window.show();
    QVERIFY(window.External() == nullptr);
    QVERIFY(window.CookieBox() != nullptr);
    auto* note = window.findChild<QLabel*>(QStringLiteral("loginNote"));
    QVERIFY(note != nullptr && note->text().contains(QStringLiteral("browserProgram")));
    const QStringList faults = LayoutFaults(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(pelgrane::testing::BrowserStarts(folder_->path()), 0);
  }
};
PELGRANE_UI_TEST(LoginWaitTest);

}  // namespace pelgrane::ui::testing

#include "login_wait_test_posix.moc"
