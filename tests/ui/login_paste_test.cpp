// The login window without the embedded browser (the Windows build): the page opens in the
// system's browser and a pasted cookie line reaches the shared request cookie store.
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "layout_faults.h"
#include "net/cookie_store.h"
#include "ui/login_browser_window.h"
#include "ui/pasted_cookies.h"
#include "ui_test_registry.h"

namespace pelgrane::ui::testing {
namespace {

// Reduces each exported cookie to "domain name=value", leaving out path, expiry and flags. Fields
// ".taobao.com", "cookie2" and "1f0" become ".taobao.com cookie2=1f0".
std::vector<std::string> StoredCookies() {
  std::vector<std::string> found;
  for (const std::string& line : net::ExportCookies()) {
    // domain, subdomains, path, secure, expiry, name, value
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each tab closes one field and the next starts just after it, so empty fields are kept and
    // the positions stay right. Six tabs give six fields here; the seventh, with no tab behind it,
    // is added after the loop.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() == 7) found.push_back(fields[0] + " " + fields[5] + "=" + fields[6]);
  }
  // Sorting makes the result independent of the export order. An underscore sorts before a
  // lower-case letter, so "_tb_token_" comes ahead of "cookie2" in the expected list.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

// Receives the addresses QDesktopServices would hand to the system's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  // Has to stay a slot taking a QUrl: QDesktopServices finds it at run time by the name given to
  // setUrlHandler, not through a compiled call.
  void open(const QUrl& url) { opened << url; }
};

// The table test covers the parsing of a paste alone, without a window. The second test drives the
// window from button click to cookie store, and so touches state shared by the whole process.
class LoginPasteTest : public QObject {
  Q_OBJECT
 private slots:
  // A refused row expects no lines at all, even when part of the paste is good: "a=1; junk" must
  // not yield a cookie for a=1.
  void pastedLinesBecomeCookiesOfTheSite_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("refused");
    const QString taobao = QStringLiteral("https://login.taobao.com/member/login.jhtml");
    // Only the first "=" separates name and value, so "cookie2=1f0=" keeps its trailing "=" in the
    // value. The spaces around the whole paste are dropped, and login.taobao.com widens to
    // .taobao.com.
    QTest::newRow("two cookies") << QStringLiteral(" _tb_token_=e5a; cookie2=1f0= ") << taobao
                                 << QStringList{QStringLiteral(
                                                    "Set-Cookie: _tb_token_=e5a; Domain=.taobao.com; Path=/"),
                                                QStringLiteral("Set-Cookie: cookie2=1f0=; Domain=.taobao.com; Path=/")}
                                 << false;
    QTest::newRow("header name and empty pieces")
        << QStringLiteral("Cookie: t=1;; ") << taobao
        << QStringList{QStringLiteral("Set-Cookie: t=1; Domain=.taobao.com; Path=/")} << false;
    // An IP address has no parent domain to widen to. Without a Domain attribute the cookie
    // belongs to that host alone, and the port does not appear in the line.
    QTest::newRow("IP address: host only") << QStringLiteral("t=1") << QStringLiteral("http://127.0.0.1:8080/login")
                                           << QStringList{QStringLiteral("Set-Cookie: t=1; Path=/")} << false;
    // Dropping the first label here would leave just "com", so no Domain is given.
    QTest::newRow("two-label host as it is") << QStringLiteral("t=1") << QStringLiteral("https://taobao.com/")
                                             << QStringList{QStringLiteral("Set-Cookie: t=1; Path=/")} << false;
    // A line feed kept in the value would start a second header line, here one that sets b.
    QTest::newRow("line feed") << QStringLiteral("a=1\nSet-Cookie: b=2") << taobao << QStringList{} << true;
    QTest::newRow("carriage return") << QStringLiteral("a=1\r") << taobao << QStringList{} << true;
    QTest::newRow("control character") << QStringLiteral("a=1\x01") << taobao << QStringList{} << true;
    QTest::newRow("piece without =") << QStringLiteral("a=1; junk") << taobao << QStringList{} << true;
    QTest::newRow("empty name") << QStringLiteral("=1") << taobao << QStringList{} << true;
    QTest::newRow("nothing pasted") << QStringLiteral("  ") << taobao << QStringList{} << true;
  }
  void pastedLinesBecomeCookiesOfTheSite() {
    QFETCH(QString, pasted);
    QFETCH(QString, login);
    QFETCH(QStringList, lines);
    QFETCH(bool, refused);
    const PastedCookies cookies = PastedCookieLines(pasted, login.toStdString());
    QStringList got;
    for (const std::string& line : cookies.lines) got << QString::fromStdString(line);
    QCOMPARE(got, lines);
    // Only whether there is an error is compared, not its wording.
    QCOMPARE(!cookies.error.isEmpty(), refused);
  }

  void windowOpensTheSystemBrowserAndImportsThePaste() {
    UrlCatcher catcher;
    // While this is set, https addresses go to the catcher and no real browser starts. Other
    // schemes are not affected.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // The store is shared by the process, and the checks below compare its entire content, so it
    // has to start out empty.
    net::ClearCookies();
    const std::string login = "https://login.taobao.com/member/login.jhtml";
    LoginBrowserWindow window(login, nullptr, false);
    window.show();
    QCOMPARE(window.size(), QSize(596, 471));
    // Measured after show(), since the check skips invisible widgets. The joined faults become the
    // failure message.
    const QStringList faults = LayoutFaults(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    auto* open = window.findChild<QPushButton*>(QStringLiteral("loginPageOpen"));
    QVERIFY(open != nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QString::fromStdString(login))});

    auto* import = window.findChild<QPushButton*>(QStringLiteral("importCookies"));
    QVERIFY(import != nullptr && window.CookieBox() != nullptr);
    // A refused paste leaves the store alone and says why.
    window.CookieBox()->setText(QStringLiteral("a=1\nb=2"));
    QTest::mouseClick(import, Qt::LeftButton);
    // Not even the first line, a=1, may have been stored.
    QVERIFY(StoredCookies().empty());
    QVERIFY(window.ImportResult()->text().contains(QStringLiteral("换行")));

    window.CookieBox()->setText(QStringLiteral("_tb_token_=e5a; cookie2=1f0"));
    QTest::mouseClick(import, Qt::LeftButton);
    // Both cookies carry the widened domain, which shows that the window passed its login address
    // on to the parsing.
    QCOMPARE(StoredCookies(), (std::vector<std::string>{".taobao.com _tb_token_=e5a", ".taobao.com cookie2=1f0"}));
    QCOMPARE(window.ImportResult()->text(), QStringLiteral("已导入 2 个 Cookie。"));
    QVERIFY(window.CookieBox()->text().isEmpty());
    // The handler and the store outlive this test, so both are reset for whatever runs next in the
    // same process.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    net::ClearCookies();
  }
};
PELGRANE_UI_TEST(LoginPasteTest);

}  // namespace pelgrane::ui::testing

#include "login_paste_test.moc"
