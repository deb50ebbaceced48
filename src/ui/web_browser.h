#pragma once
// The embedded browsers (the "帮助" tab, the right-hand pane, the login window) on Qt WebEngine,
// which is optional at build time: without it a pane shows which page belongs there. Cookies
// any embedded page sets are copied into the shared request cookie store, so that listings
// are requested with the login's cookies.
#include <QString>
#include <string>

class QWidget;
class QNetworkCookie;

namespace pelgrane::ui {

// Whether this build has the embedded browser.
bool WebBrowserBuilt();

// Before the QApplication exists: the settings WebEngine needs (shared GL contexts; no
// Chromium sandbox when running as root, where it cannot start).
void PrepareWebEngine();

// A browser showing `utf8Address` (http/https only; anything else leaves it blank), or,
// without WebEngine (or `embedded` false) or with an empty address, a framed placeholder with
// `title`, the address and a "用浏览器打开" button that opens it in the system's browser.
QWidget* MakeBrowserPane(const QString& title, const std::string& utf8Address, const QString& objectName,
                         QWidget* parent, bool embedded = true);

// "退出登录": the embedded browser forgets its cookies too, or its next page would bring the
// login back. Nothing to do without it.
void ForgetBrowserCookies();

#ifdef PELGRANE_WEBENGINE
// The "Set-Cookie: ..." line for the request cookie store and the host it came from; empty
// when the cookie cannot travel as one header line.
struct BrowserCookieLine {
  std::string line;
  std::string host;
};
BrowserCookieLine CookieLineFor(const QNetworkCookie& cookie);
#endif

}  // namespace pelgrane::ui
