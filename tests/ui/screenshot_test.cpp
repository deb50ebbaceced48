// Under a real X server (xvfb-run): the program's own start-up against the test world, three
// items added, and a picture of the window taken from the screen; then the window as the demo
// opens it (pelgrane --list --out on the demo shop). The pictures are saved under the build
// folder for people to look at and must not be blank; no text may be cut off or covered.
#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <map>

#include "layout_faults.h"
#include "net/wait_hook.h"
#include "ui/block_notice_window.h"
#include "ui/collect_tab.h"
#include "ui/completion_report_window.h"
#include "ui/desktop_startup.h"
#include "ui/event_loop_wait.h"
#include "ui/failure_list_window.h"
#include "ui/job_list_view.h"
#include "ui/launch_options.h"
#include "ui/multi_address_window.h"
#include "ui/qt_translations.h"
#include "ui/web_browser.h"
#include "ui_test_support.h"
#include "world/demo_shop.h"
#include "world/test_world.h"

#ifdef PELGRANE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

namespace pelgrane::ui::testing {
namespace {

// Saves the window's frame as build/screenshots/<name> and checks that the picture is not
// blank: many colours, none covering most of it.
void SaveWindowPicture(MainWindow& window, const char* name) {
  const QRect frame = window.frameGeometry();
  const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  const std::filesystem::path folder = PELGRANE_SCREENSHOT_DIR;
  std::filesystem::create_directories(folder);
  const QString file = QString::fromStdString((folder / name).string());
  QVERIFY(shot.save(file));
  qInfo("screenshot: %s", qPrintable(file));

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
}

// A window's frame as build/screenshots/<name>, for people to look at.
void SavePicture(QWidget& window, const char* name) {
  const QRect frame = window.frameGeometry();
  const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  std::filesystem::create_directories(PELGRANE_SCREENSHOT_DIR);  // a test run alone may be the first
  QVERIFY(shot.save(QString::fromStdString((std::filesystem::path(PELGRANE_SCREENSHOT_DIR) / name).string())));
}

}  // namespace

class ScreenshotTest : public QObject {
  Q_OBJECT
 private slots:
  void windowWithThreeItems() {
    // A real screen: X11, or the Windows build's own platform under Wine on that X server.
    const QString platform = QGuiApplication::platformName();
    QVERIFY2(platform == QLatin1String("xcb") || platform == QLatin1String("windows"),
             "run under xvfb-run with QT_QPA_PLATFORM=xcb (windows for the Windows build)");
    world::TestWorld world(PELGRANE_FIXTURES);
    // The right-hand pane shows a start page of the world when the embedded browser is built.
    world.Route("GET", "/start.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<html><head><meta charset=\"utf-8\"></head><body style=\"font-family: sans-serif\">"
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

    SaveWindowPicture(window, "pelgrane-window.png");
    if (QTest::currentTestFailed()) return;
    const QStringList collectFaults = MainWindowLayoutFaults(window);
    QVERIFY2(collectFaults.isEmpty(), qPrintable(collectFaults.join('\n')));

    // The settings tab too, for the eye and for its layout.
    window.HeaderCommand(4);
    QTest::qWait(300);
    SavePicture(window, "pelgrane-settings.png");
    const QStringList settingsFaults = LayoutFaults(window);
    QVERIFY2(settingsFaults.isEmpty(), qPrintable(settingsFaults.join('\n')));
  }

  // The report of a run with failures shows every button, the failure help included, whole.
  void reportWithFailures() {
    ScriptedDialogs dialogs;
    const WindowDialogs answers = dialogs.Dialogs();
    using item::FailureReason;
    const std::vector<engine::FailedItem> failed = {
        {"520000000104",
         "2024秋冬新款加厚羊毛针织开衫女宽松外套",
         {FailureReason::ItemNotFound, "item.taobao.com", 404}},
        {"520000000117", "纯棉印花短袖T恤男夏季半袖", {FailureReason::NoTitle, "item.taobao.com", 200}},
        {"520000000121", "手工陶瓷马克杯带盖勺", {FailureReason::TimedOut, "item.taobao.com", 0}},
        {"520000000133", "北欧风实木小茶几", {FailureReason::RetrievalEmpty, "item.taobao.com", 502}},
        {"520000000140", "儿童保温水杯吸管杯", {FailureReason::Stopped, "", 0}},
    };
    CompletionReportWindow report(
        engine::RunReport{
            8, 3, 5, "/tmp/", true, "/tmp/package.csv", {}, {}, failed, "/tmp/package.csv.failed.txt", {}, 0, 0, {}},
        "http://help.test/why", "http://help.test/upload", answers);
    report.show();
    QVERIFY(QTest::qWaitForWindowExposed(&report));
    QVERIFY(report.FailureHelpButton()->isVisible());
    QVERIFY(report.CheckButton()->isVisible());
    QTest::qWait(300);
    SavePicture(report, "pelgrane-report-failures.png");
    const QStringList faults = LayoutFaults(report);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

    // Behind the failure help: the table of the failed items and their reasons.
    QTest::mouseClick(report.FailureHelpButton(), Qt::LeftButton);
    QVERIFY(report.FailureList() != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(report.FailureList()));
    QCOMPARE(report.FailureList()->Table()->rowCount(), 5);
    QTest::qWait(300);
    SavePicture(*report.FailureList(), "pelgrane-failure-list.png");
    const QStringList listFaults = LayoutFaults(*report.FailureList());
    QVERIFY2(listFaults.isEmpty(), qPrintable(listFaults.join('\n')));
  }

  // The notice a blocked run shows, whole, with both buttons.
  void blockNotice() {
    BlockNoticeWindow notice;
    notice.ShowForHost(QStringLiteral("item.taobao.com"));
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    QVERIFY(notice.LoginButton()->isVisible() && notice.ResumeButton()->isVisible());
    QTest::qWait(300);
    SavePicture(notice, "pelgrane-block-notice.png");
    const QStringList faults = LayoutFaults(notice);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  // The window the demo opens with a display: the demo shop's thirty items listed and the
  // package path set, ready for "生成数据包".
  void windowReadyOnTheDemoShop() {
    world::TestWorld world(PELGRANE_FIXTURES);
    world::AddDemoShop(world, PELGRANE_FIXTURES);
    TestHome home;
    MakeDemoHome(home, world);
    const std::filesystem::path list = home.Path() / "demo-shop-items.txt";
    WriteDemoShopList(list, world, world::DemoItems().size());
    LaunchOptions launch;
    launch.listFile = QString::fromStdString(list.string());
    launch.packageFile = QString::fromStdString((home.Path() / "packages" / "demo-shop.csv").string());
    ScriptedDialogs dialogs;
    DesktopStart start = StartDesktop(home.Path(), dialogs.Dialogs(), launch);
    QVERIFY(start.window);
    MainWindow& window = *start.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(dialogs.notices.empty());
    QCOMPARE(window.Jobs().RowCount(), world::DemoItems().size());
    QTRY_COMPARE(window.Collect()->ListView()->model()->rowCount(), static_cast<int>(world::DemoItems().size()));
    QTest::qWait(1000);  // the right-hand pane's page and the last repaint
    SaveWindowPicture(window, "pelgrane-demo.png");
    const QStringList windowFaults = MainWindowLayoutFaults(window);
    QVERIFY2(windowFaults.isEmpty(), qPrintable(windowFaults.join('\n')));

    // "生成数据包" alone: the report offers the check, which finds the package clean.
    QTest::mouseClick(window.Collect()->GenerateButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.Report() != nullptr, 180000);
    CompletionReportWindow* report = window.Report();
    QVERIFY(QTest::qWaitForWindowExposed(report));
    QVERIFY(report->CheckButton()->isVisible());
    QTest::mouseClick(report->CheckButton(), Qt::LeftButton);
    QTRY_COMPARE(dialogs.packageChecks.size(), std::size_t{1});
    QVERIFY2(dialogs.packageChecks[0].clean, qPrintable(dialogs.packageChecks[0].faults.join('\n')));
    QTest::qWait(300);
    SavePicture(*report, "pelgrane-demo-report.png");
    const QStringList faults = LayoutFaults(*report);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }
};

}  // namespace pelgrane::ui::testing

int main(int argc, char** argv) {
  pelgrane::ui::PrepareWebEngine();
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
  pelgrane::ui::InstallQtTranslations(application);  // the window as the program shows it
  pelgrane::net::ScopedWaitHook waitHook(pelgrane::ui::EventLoopWaitHook());
  pelgrane::ui::testing::ScreenshotTest test;
  return pelgrane::ui::testing::ExecWithPrintedLog(test, std::vector<char*>(argv, argv + argc), "screenshot");
}

#include "screenshot_test.moc"
