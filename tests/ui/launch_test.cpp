// The window's command line (pelgrane --list FILE --out FILE) and the package check at a run's
// end: the options as parsed, the window opened on the demo shop ready to run, that run's
// package checked from the completion report (clean, then with a picture taken away), and the
// files that cannot be used reported as message boxes while the window still opens.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "collect/job_list.h"
#include "ui/collect_tab.h"
#include "ui/completion_report_window.h"
#include "ui/desktop_startup.h"
#include "ui/job_list_view.h"
#include "ui/launch_options.h"
#include "ui/qt_text.h"
#include "ui_test_registry.h"
#include "ui_test_support.h"
#include "world/demo_shop.h"
#include "world/test_world.h"

namespace pelgrane::ui::testing {
namespace {

namespace fs = std::filesystem;

QPushButton* Button(QWidget& window, const char* name) { return window.findChild<QPushButton*>(QLatin1String(name)); }

}  // namespace

class LaunchTest : public QObject {
  Q_OBJECT
 private slots:
  void parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("list");     // expected absolute path, or ""
    QTest::addColumn<QString>("package");  // expected absolute path, or ""
    QTest::addColumn<QString>("error");    // a part of the expected error, or "" for none
    QTest::addColumn<bool>("help");
    const QString w = QStringLiteral("/w/my.dir");
    QTest::newRow("none") << QStringList{} << ""
                          << ""
                          << "" << false;
    QTest::newRow("relative both") << QStringList{"--list", "items.txt", "--out", "out/pkg"} << w + "/items.txt"
                                   << w + "/out/pkg.csv"
                                   << "" << false;
    QTest::newRow("absolute, = form") << QStringList{"--list=/l/a.txt", "--out=/p/shop.csv"} << "/l/a.txt"
                                      << "/p/shop.csv"
                                      << "" << false;
    QTest::newRow("last value counts") << QStringList{"--out", "a.csv", "--out", "../b"} << ""
                                       << "/w/b.csv"
                                       << "" << false;
    QTest::newRow("help") << QStringList{"--help"} << ""
                          << ""
                          << "" << true;
    QTest::newRow("unknown option") << QStringList{"--mode", "shop"} << ""
                                    << ""
                                    << "mode" << false;
    QTest::newRow("missing value") << QStringList{"--list"} << ""
                                   << ""
                                   << "list" << false;
    QTest::newRow("empty value") << QStringList{"--out", ""} << ""
                                 << ""
                                 << "--out" << false;
    QTest::newRow("stray argument") << QStringList{"https://shop.test/"} << ""
                                    << ""
                                    << "https://shop.test/" << false;
  }

  void parse() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, list);
    QFETCH(QString, package);
    QFETCH(QString, error);
    QFETCH(bool, help);
    const LaunchParse parsed = ParseLaunchOptions(arguments, "/w/my.dir");
    if (error.isEmpty()) {
      QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    } else {
      QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
      return;
    }
    QCOMPARE(parsed.options.listFile, list);
    QCOMPARE(parsed.options.packageFile, package);
    QCOMPARE(parsed.showHelp, help);
  }

  // What the demo does with a display: the window opens with the demo shop's items in its list
  // and the package path in its box, and "生成数据包" alone writes a package that the report's
  // "检查数据包" finds clean; with one of its pictures gone, the check names row and column.
  void opensReadyToRunAndChecksThePackage() {
    world::TestWorld world(PELGRANE_FIXTURES);
    world::AddDemoShop(world, PELGRANE_FIXTURES);
    TestHome home;
    MakeDemoHome(home, world);
    const fs::path list = home.Path() / "demo-shop-items.txt";
    WriteDemoShopList(list, world, 3);
    const QString packageArgument = PathText(home.Path() / "packages" / "demo-shop");
    fs::create_directories(home.Path() / "packages");
    const LaunchParse parsed =
        ParseLaunchOptions({"--list", PathText(list), "--out", packageArgument}, fs::current_path());
    QVERIFY(parsed.error.isEmpty());

    ScriptedDialogs dialogs;
    DesktopStart start = StartDesktop(home.Path(), dialogs.Dialogs(), parsed.options);
    QVERIFY(start.window);
    MainWindow& window = *start.window;
    QVERIFY2(dialogs.notices.empty(), qPrintable(NoticeTexts(dialogs.notices)));
    QCOMPARE(window.Jobs().RowCount(), 3u);
    QCOMPARE(window.Jobs().Cell(0, collect::JobColumn::Id), world::DemoItems()[0].id);
    QTRY_COMPARE(window.Collect()->ListView()->model()->rowCount(), 3);
    const fs::path package = home.Path() / "packages" / "demo-shop.csv";
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("savePath"))->text(), PathText(package));
    QVERIFY(Button(window, "generate")->isEnabled());

    QTest::mouseClick(Button(window, "generate"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.Report() != nullptr, 120000);
    CompletionReportWindow* report = window.Report();
    QCOMPARE(report->SucceededLabel()->text(), QStringLiteral("成功下载： 3"));
    QVERIFY(fs::exists(package));
    QVERIFY(report->CheckButton()->isVisible());
    QTest::mouseClick(report->CheckButton(), Qt::LeftButton);
    QTRY_COMPARE(dialogs.packageChecks.size(), std::size_t{1});
    const PackageCheckView clean = dialogs.packageChecks[0];
    QCOMPARE(clean.packageFile, PathText(package));
    QVERIFY2(clean.clean && clean.faults.isEmpty(), qPrintable(clean.faults.join('\n')));
    QVERIFY2(clean.summary.startsWith(QStringLiteral("没有发现问题（淘宝助理5.X格式，3个宝贝行，")),
             qPrintable(clean.summary));

    fs::path taken;
    for (const fs::directory_entry& entry : fs::directory_iterator(home.Path() / "packages" / "demo-shop")) {
      if (entry.path().extension() == ".tbi") taken = entry.path();
    }
    QVERIFY(!taken.empty());
    fs::remove(taken);
    QTest::mouseClick(report->CheckButton(), Qt::LeftButton);
    QTRY_COMPARE(dialogs.packageChecks.size(), std::size_t{2});
    const PackageCheckView faulty = dialogs.packageChecks[1];
    QVERIFY(!faulty.clean);
    // Rows that share the picture each name it.
    QVERIFY(!faulty.faults.isEmpty());
    QCOMPARE(faulty.summary, QStringLiteral("发现%1个问题").arg(faulty.faults.size()));
    const QRegularExpression place(QStringLiteral("^第\\d+行，第\\d+列（picture）：图片文件夹 .+ 中没有%1$")
                                       .arg(QRegularExpression::escape(PathText(taken.filename()))));
    for (const QString& fault : faulty.faults) QVERIFY2(place.match(fault).hasMatch(), qPrintable(fault));
  }

  // A list file that cannot be read and a package path without a file name: each is the
  // message box its command shows, and the window opens all the same, with an empty list and
  // an empty save-path box. A run that wrote nothing offers no check.
  void unusableFilesAreMessages() {
    TestHome home;
    LaunchOptions launch;
    launch.listFile = PathText(home.Path() / "missing.txt");
    launch.packageFile = PathText(home.Path() / "packages" / ".csv");
    ScriptedDialogs dialogs;
    DesktopStart start = StartDesktop(home.Path(), dialogs.Dialogs(), launch);
    QVERIFY(start.window);
    QVERIFY(start.window->isVisible());
    QCOMPARE(dialogs.notices.size(), std::size_t{2});
    QCOMPARE(Q(dialogs.notices[0].title), QStringLiteral("提示"));
    QVERIFY2(Q(dialogs.notices[0].text).startsWith(QStringLiteral("无法读取宝贝列表文件：")),
             qPrintable(NoticeTexts(dialogs.notices)));
    QCOMPARE(Q(dialogs.notices[1].text), QStringLiteral("请检查文件名是否正确！"));
    QCOMPARE(start.window->Jobs().RowCount(), 0u);
    QCOMPARE(start.window->findChild<QLineEdit*>(QStringLiteral("savePath"))->text(), QString());

    const WindowDialogs answers = dialogs.Dialogs();  // the window keeps a reference
    CompletionReportWindow report(
        engine::RunReport{
            2, 0, 2, "/tmp/", false, "/tmp/none.csv", "No space left on device", "", {}, {}, {}, 0, 0, {}},
        "", "", answers);
    report.show();
    QVERIFY(!report.CheckButton()->isVisible());
    // A package that was not written does not read like a finished run.
    QCOMPARE(report.windowTitle(), QStringLiteral("数据包没有写成！"));
    const QLabel* caption = report.findChild<QLabel*>(QStringLiteral("reportCaption"));
    QVERIFY(caption != nullptr);
    QCOMPARE(caption->text(), QStringLiteral("数据包没有写成，下载的宝贝仍留在列表中："));
    QVERIFY(caption->toolTip().contains(QStringLiteral("No space left on device")));
    // The reason and the way out are on the window itself, whole.
    const QLabel* note = report.findChild<QLabel*>(QStringLiteral("reportNote"));
    QVERIFY(note != nullptr);
    QVERIFY(note->isVisible());
    QVERIFY(note->text().contains(QStringLiteral("No space left on device")));
    QVERIFY(note->text().contains(QStringLiteral("/tmp/none.csv")));
    QVERIFY2(note->geometry().bottom() < report.CheckButton()->parentWidget()->height(), "the note is cut off");
    QVERIFY2(note->height() >= note->heightForWidth(note->width()), "the note is squeezed");
  }
};

PELGRANE_UI_TEST(LaunchTest);

}  // namespace pelgrane::ui::testing

#include "launch_test.moc"
