// Under a real X server (xvfb-run): the program's own start-up against the test world, three
// items added, and a picture of the window taken from the screen. The picture is saved under the
// build folder for people to look at and must not be blank.
#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <map>

#include "net/wait_hook.h"
#include "ui/collect_tab.h"
#include "ui/job_list_view.h"
#include "ui/desktop_startup.h"
#include "ui/event_loop_wait.h"
#include "ui/multi_address_window.h"
#include "ui/web_browser.h"
#include "ui_test_support.h"
#include "world/test_world.h"

#ifdef PELGRANE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

namespace pelgrane::ui::testing {

class ScreenshotTest : public QObject {
  Q_OBJECT
 private slots:
  void windowWithThreeItems() {
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run with QT_QPA_PLATFORM=xcb");
    world::TestWorld world(PELGRANE_FIXTURES);
    // The right-hand pane shows a start page of the world when the embedded browser is built.
    world.Route("GET", "/start.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><head><meta charset=\"utf-8\"></head><body style=\"font-family: sans-serif\">"
                      "<h3>开始页</h3><p>使用帮助</p><p>上传教程</p><p>常见问题</p></body></html>",
                      "text/html; charset=utf-8");
    });
    TestHome home(world.HttpHost(), world.CaFile(), "", "startPageAddress=http://" + world.HttpHost() + "/start.htm\n");
    ScriptedDialogs dialogs;
    DesktopStart start = StartDesktop(home.Path(), dialogs.Dialogs());
    QVERIFY(start.window);
    MainWindow& window = *start.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QString base =
        QStringLiteral("http://%1/collect/item/item.htm?id=").arg(QString::fromStdString(world.HttpHost()));
    QTimer::singleShot(0, [base] {
      auto* editor = qobject_cast<MultiAddressWindow*>(QApplication::activeModalWidget());
      if (editor == nullptr) return;
      editor->Editor()->setPlainText(base + "101\n" + base + "102\n" + base + "104");
      QTest::mouseClick(editor->SaveButton(), Qt::LeftButton);
    });
    QTest::mouseDClick(window.findChild<QLineEdit*>(QStringLiteral("addressBox")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("addToList")), Qt::LeftButton);
    QCOMPARE(window.Jobs().RowCount(), 3u);
    QTRY_COMPARE(window.Collect()->ListView()->model()->rowCount(), 3);
#ifdef PELGRANE_WEBENGINE
    if (auto* pane = qobject_cast<QWebEngineView*>(window.findChild<QWidget*>(QStringLiteral("startPage")))) {
      QTRY_VERIFY_WITH_TIMEOUT(pane->page()->url().path() == QLatin1String("/start.htm") &&
                                   !pane->page()->isLoading() && !pane->page()->title().isEmpty(),
                               30000);
    }
#endif
    QTest::qWait(500);  // let the last repaint reach the screen

    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const std::filesystem::path folder = PELGRANE_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    const QString file = QString::fromStdString((folder / "pelgrane-window.png").string());
    QVERIFY(shot.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // Not blank: many colours, none covering most of the picture.
    const QImage image = shot.toImage();
    QVERIFY(image.width() >= 900 && image.height() >= 700);
    std::map<QRgb, int> colours;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 2) {
      for (int x = 0; x < image.width(); x += 2) {
        ++colours[image.pixel(x, y)];
        ++samples;
      }
    }
    int largest = 0;
    for (const auto& [colour, count] : colours) largest = std::max(largest, count);
    QVERIFY2(colours.size() > 100, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));
    QVERIFY2(largest < samples * 7 / 10, "one colour covers most of the window");

    // The settings tab too, for the eye.
    window.HeaderCommand(4);
    QTest::qWait(300);
    const QPixmap settings = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    QVERIFY(settings.save(QString::fromStdString((folder / "pelgrane-settings.png").string())));
  }
};

}  // namespace pelgrane::ui::testing

int main(int argc, char** argv) {
  pelgrane::ui::PrepareWebEngine();
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
  pelgrane::net::ScopedWaitHook waitHook(pelgrane::ui::EventLoopWaitHook());
  pelgrane::ui::testing::ScreenshotTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "screenshot_test.moc"
