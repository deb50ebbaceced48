// Under a real X server (xvfb-run), with the embedded browser built: a cookie that a test-world
// page sets in the login browser reaches the shared request cookie store, and a later listing
// request carries it to the world.
#include <QApplication>
#include <QTest>
#include <QWebEngineView>

#include "net/cookie_store.h"
#include "net/network_setup.h"
#include "net/page_request.h"
#include "net/wait_hook.h"
#include "support/stored_cookies.h"
#include "text/charset.h"
#include "ui/event_loop_wait.h"
#include "ui/login_browser_window.h"
#include "ui/web_browser.h"
#include "world/test_world.h"

namespace pelgrane::ui::testing {

using pelgrane::testing::StoreHolds;

class LoginBrowserTest : public QObject {
  Q_OBJECT
 private slots:
  void cookiesOfTheLoginPageReachListingRequests() {
    world::TestWorld world(std::string{});
    // One cookie from the answer's head, one set by the page's script inside the browser.
    world.Route("GET", "/member/login.jhtml", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "_tb_token_=head42; Path=/");
      res.set_content(
          "<html><head><meta charset=\"utf-8\"><title>login</title></head><body>登录"
          "<script>document.cookie = 'cookie2=script77; path=/';</script></body></html>",
          "text/html; charset=utf-8");
    });
    world.Route("GET", "/shop/list.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>list</html>", "text/html");
    });
    net::ClearCookies();

    const std::string login = "http://" + world.HttpHost() + "/member/login.jhtml";
    LoginBrowserWindow window(login);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* view = qobject_cast<QWebEngineView*>(window.Browser());
    QVERIFY(view != nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("浏览器（在店铺采集不能列出宝贝的情况下，登陆一下淘宝即可列出）"));
    QCOMPARE(window.size(), QSize(596, 471));
    QTRY_VERIFY_WITH_TIMEOUT(StoreHolds("_tb_token_") && StoreHolds("cookie2"), 60000);
    window.close();

    world.ClearRequests();
    const std::string page = net::PageRequest("http://" + world.HttpHost() + "/shop/list.htm");
    QCOMPARE(page, std::string("<html>list</html>"));
    // The closed browser may still ask for its favicon after the store was read; only the
    // listing request counts here.
    std::vector<world::RecordedRequest> requests;
    for (const world::RecordedRequest& request : world.Requests())
      if (request.target == "/shop/list.htm") requests.push_back(request);
    QCOMPARE(requests.size(), std::size_t{1});
    const std::string cookie = requests.front().Header("Cookie");
    QVERIFY2(cookie.find("_tb_token_=head42") != std::string::npos, cookie.c_str());
    QVERIFY2(cookie.find("cookie2=script77") != std::string::npos, cookie.c_str());
  }
};

}  // namespace pelgrane::ui::testing

int main(int argc, char** argv) {
  pelgrane::ui::PrepareWebEngine();
  QApplication application(argc, argv);
  pelgrane::net::InitializeNetwork();
  pelgrane::net::ScopedWaitHook waitHook(pelgrane::ui::EventLoopWaitHook());
  pelgrane::ui::testing::LoginBrowserTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "login_browser_test.moc"
