/*
 * Builds the widget that stands for a web page: an embedded view where the build has one and the
 * caller wants it, otherwise a framed placeholder with the address. Embedded views made here share
 * one profile, and a handler on its cookie store turns each added cookie into a header line for
 * the request store. PrepareWebEngine has to run before the application object and the first view
 * are made.
 */
#include "ui/web_browser.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/process_identity.h"
#include "ui/completion_report_window.h"
#include "ui/qt_text.h"

#ifdef PELGRANE_WEBENGINE
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "net/cookie_store.h"
#endif

namespace pelgrane::ui {
namespace {

QWidget* Placeholder(const QString& title, const std::string& address, const QString& name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setAccessibleName(title);
  frame->setAutoFillBackground(true);
  frame->setBackgroundRole(QPalette::Base);
  auto* heading = new QLabel(title, frame);
  heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
  auto* page = new QLabel(address.empty() ? QString() : FromPath(address), frame);
  page->setWordWrap(true);
  page->setTextInteractionFlags(Qt::TextSelectableByMouse);
  page->setAccessibleName(title);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(heading);
  layout->addWidget(page);
  // Without the embedded browser the page opens in the user's own.
  if (const QUrl url = WebAddress(address); url.isValid()) {
    auto* open = new QPushButton(QStringLiteral("用浏览器打开"), frame);
    open->setObjectName(name + QStringLiteral("Open"));
    open->setAccessibleName(QStringLiteral("用浏览器打开") + title);
    // The lambda holds its own copy of the URL, and with the frame as context the connection ends
    // when the frame is destroyed.
    QObject::connect(open, &QPushButton::clicked, frame, [url] { QDesktopServices::openUrl(url); });
    layout->addWidget(open, 0, Qt::AlignLeft);
  }
  layout->addStretch(1);
  return frame;
}

#ifdef PELGRANE_WEBENGINE
// Every embedded view uses the default profile; its cookies go to the request store as they
// arrive. Connected once, the first time a view is made.
QWebEngineProfile* SharedProfile() {
  // The initialiser of the static runs a single time; connecting on every call would import one
  // cookie several times.
  static QWebEngineProfile* profile = [] {
    QWebEngineProfile* shared = QWebEngineProfile::defaultProfile();
    QObject::connect(shared->cookieStore(), &QWebEngineCookieStore::cookieAdded, shared,
                     [](const QNetworkCookie& cookie) {
                       const BrowserCookieLine bridged = CookieLineFor(cookie);
                       if (!bridged.line.empty()) net::ImportCookies(bridged.line, bridged.host);
                     });
    return shared;
  }();
  return profile;
}
#endif

}  // namespace

#ifdef PELGRANE_WEBENGINE
bool WebBrowserBuilt() { return true; }

// An empty result means the cookie is not passed on, and the handler in SharedProfile() tests for
// that. A domain such as .shop.example becomes shop.example.
BrowserCookieLine CookieLineFor(const QNetworkCookie& cookie) {
  QByteArray raw = cookie.toRawForm(QNetworkCookie::Full);
  QString host = cookie.domain();
  if (host.startsWith(QLatin1Char('.'))) host.remove(0, 1);
  // One header line each: a cookie holding a line break could smuggle a second one in.
  if (raw.contains('\r') || raw.contains('\n') || host.isEmpty() || host.contains(QLatin1Char('\t'))) return {};
  return {"Set-Cookie: " + raw.toStdString(), host.toStdString()};
}
#else
bool WebBrowserBuilt() { return false; }
#endif

void ForgetBrowserCookies() {
#ifdef PELGRANE_WEBENGINE
  // SharedProfile() creates the profile if no view has done so yet. This clears the browser's
  // side; the request store is not touched here.
  SharedProfile()->cookieStore()->deleteAllCookies();
#endif
}

void PrepareWebEngine() {
#ifdef PELGRANE_WEBENGINE
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (platform::RunsAsRoot()) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Flags already in the environment are kept: --disable-gpu becomes --disable-gpu --no-sandbox,
    // and a second call adds nothing.
    if (!flags.contains("--no-sandbox")) {
      if (!flags.isEmpty()) flags += ' ';
      flags += "--no-sandbox";
      qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
  }
#endif
}

QWidget* MakeBrowserPane(const QString& title, const std::string& utf8Address, const QString& objectName,
                         QWidget* parent, bool embedded) {
#ifdef PELGRANE_WEBENGINE
  if (embedded && !utf8Address.empty()) {
    auto* view = new QWebEngineView(parent);
    // The page is a child of the view and goes with it. Taking the profile here connects the
    // cookie handler before the page loads, so the cookies it sets are copied too.
    view->setPage(new QWebEnginePage(SharedProfile(), view));
    view->setObjectName(objectName);
    view->setAccessibleName(title);
    // A page that cannot be reached shows the browser's own error page.
    const QUrl url = WebAddress(utf8Address);
    if (url.isValid()) view->load(url);
    return view;
  }
#else
  (void)embedded;
#endif
  return Placeholder(title, utf8Address, objectName, parent);
}

}  // namespace pelgrane::ui
