// Generating a package from the window against the loopback world: the control states of a
// run, pause and continue, "导出列表" during a run, stop with "是", the completion report of a
// run with failures, the window kept responsive while a stop writes and a check reads, closing
// to the notification icon while a run goes on, the default package kept for the next run after
// a refused one, package folders the descriptions cannot name refused with a message box, and
// the default package for an emptied save-path box.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "collect/job_list.h"
#include "engine/row_settings.h"
#include "engine/run_journal.h"
#include "net/cookie_store.h"
#include "platform/utf8_path.h"
#include "support/journal_file.h"
#include "support/scoped_desktop.h"
#include "support/slow_file.h"
#include "text/charset.h"
#include "ui/block_notice_window.h"
#include "ui/collect_tab.h"
#include "ui/completion_report_window.h"
#include "ui/failure_list_window.h"
#include "ui/job_list_view.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/settings_tab.h"
#include "ui/window_dialogs.h"
#include "ui_test_registry.h"
#include "ui_test_support.h"
#include "world/test_world.h"

namespace pelgrane::ui::testing {
namespace {

// Keys ending in "88" fetch each item from the configured address prefix + id.
const char* const kConfiguredCredentials = "first88 secretOne\nsecond88 secretTwo\n";

// A world whose item page carries a title for every id except those in `failing`.
std::unique_ptr<world::TestWorld> ItemWorld(std::vector<std::string> failing) {
  auto world = std::make_unique<world::TestWorld>(std::string());
  world->Route("GET", "/cfg/item", [failing](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    const bool fails = std::find(failing.begin(), failing.end(), id) != failing.end();
    const std::string title = fails ? "" : text::Utf8ToGbk("<title>宝贝" + id + "-淘宝网</title>");
    res.set_content("<meta charset=\"gbk\">" + title, "text/html");
  });
  return world;
}

std::string ItemEndpoints(const world::TestWorld& world) {
  return "itemAddressPrefix=http://" + world.HttpHost() + "/cfg/item?id=\nmobileDetailHost=" + world.HttpHost() +
         "\nstockDocumentHost=" + world.HttpsHost() +
         "\nfailureHelpAddress=http://help.test/why\nuploadTutorialAddress=https://help.test/upload\n";
}

void AddItems(collect::JobList& jobs, int first, int last) {
  for (int id = first; id <= last; ++id) {
    jobs.AppendRow({G("宝贝") + std::to_string(id), "", "http://a.test/" + std::to_string(id), std::to_string(id)});
  }
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <typename Widget>
Widget* Find(MainWindow& window, const char* name) {
  return window.findChild<Widget*>(QLatin1String(name));
}

// Items `first` to `last` into the job list, the package pkg.csv in the program folder chosen
// through "更改保存路径", then "生成数据包": the run the window tests start. The package's path.
std::filesystem::path StartRunOn(MainWindow& window, ScriptedDialogs& dialogs, const TestHome& home, int first,
                                 int last) {
  AddItems(window.Jobs(), first, last);
  const std::filesystem::path package = home.Path() / "pkg.csv";
  dialogs.packageFileAnswers << PathText(package);
  QTest::mouseClick(Find<QPushButton>(window, "changeSavePath"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>(window, "generate"), Qt::LeftButton);
  return package;
}

}  // namespace

class GenerationWorldTest : public QObject {
  Q_OBJECT
 private slots:
  // Five items, two of which have no title: the list keeps exactly the two failed rows and
  // the report (made on the window thread) shows the totals and the failure-help button.
  void runWithFailuresEndsWithTheReport() {
    std::unique_ptr<world::TestWorld> world = ItemWorld({"302", "304"});
    TestHome home(world->HttpHost(), world->CaFile(), "", ItemEndpoints(*world), kConfiguredCredentials);
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->show();
    const std::filesystem::path package = StartRunOn(*window, dialogs, home, 301, 305);

    QTRY_VERIFY_WITH_TIMEOUT(window->Report() != nullptr, 60000);
    CompletionReportWindow* report = window->Report();
    QCOMPARE(report->thread(), window->thread());
    QCOMPARE(report->windowTitle(), QStringLiteral("复制完成！"));
    QCOMPARE(report->TotalLabel()->text(), QStringLiteral("下载总数： 5"));
    QCOMPARE(report->SucceededLabel()->text(), QStringLiteral("成功下载： 3"));
    QCOMPARE(report->FailedLabel()->text(), QStringLiteral("下载失败： 2"));
    QVERIFY(report->isVisible());
    QVERIFY(report->FailureHelpButton()->isVisible());

    collect::JobList& jobs = window->Jobs();
    QCOMPARE(jobs.RowCount(), 2u);
    QCOMPARE(jobs.Cell(0, collect::JobColumn::Id), std::string("302"));
    QCOMPARE(jobs.Cell(1, collect::JobColumn::Id), std::string("304"));
    QTRY_COMPARE(window->Collect()->ListView()->model()->rowCount(), 2);
    QTRY_VERIFY(Find<QPushButton>(*window, "generate")->isEnabled());
    QVERIFY(ReadBytes(package).find(G("宝贝303")) != std::string::npos);

    // "点击查看为什么会失败！" lists the failed items with their reasons first …
    QTest::mouseClick(report->FailureHelpButton(), Qt::LeftButton);
    QVERIFY(report->FailureList() != nullptr);
    QVERIFY(report->FailureList()->isVisible());
    QVERIFY(dialogs.openedUrls.empty());
    const QTableWidget* table = report->FailureList()->Table();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("失败原因"));
    const QString reason = QStringLiteral("宝贝页面里没有标题（可能已下架或要求登录）（%1 回答 HTTP 200）")
                               .arg(QString::fromStdString(world->HttpHost()));
    const QString expected[2][3] = {{QStringLiteral("302"), QStringLiteral("宝贝302"), reason},
                                    {QStringLiteral("304"), QStringLiteral("宝贝304"), reason}};
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 3; ++column) QCOMPARE(table->item(row, column)->text(), expected[row][column]);
    }
    QCOMPARE(ReadBytes(home.Path() / "pkg.csv.failed.txt"),
             "\xEF\xBB\xBF" + (expected[0][0] + "\t" + expected[0][1] + "\t" + reason + "\r\n" + expected[1][0] + "\t" +
                               expected[1][1] + "\t" + reason + "\r\n")
                                  .toStdString());
    // … and the maker's help page one click further.
    QTest::mouseClick(report->FailureList()->HelpButton(), Qt::LeftButton);

    // The buttons: web pages only as http(s) addresses, the folder as a local file.
    QTest::mouseClick(report->TutorialButton(), Qt::LeftButton);
    QTest::mouseClick(report->FolderButton(), Qt::LeftButton);
    QCOMPARE(dialogs.openedUrls.size(), std::size_t{3});
    QCOMPARE(dialogs.openedUrls[0], QUrl(QStringLiteral("http://help.test/why")));
    QCOMPARE(dialogs.openedUrls[1], QUrl(QStringLiteral("https://help.test/upload")));
    QVERIFY(dialogs.openedUrls[2].isLocalFile());
    QCOMPARE(std::filesystem::path(dialogs.openedUrls[2].toLocalFile().toStdString()), home.Path() / "");
  }

  // A package whose earlier run was cut short: "继续上次未完成的任务？" answered 是 runs only the
  // items not done and writes every item once; a journal of another list, refused, starts nothing.
  void unfinishedRunGoesOnOrIsRefused() {
    std::unique_ptr<world::TestWorld> world = ItemWorld({});
    TestHome home(world->HttpHost(), world->CaFile(), "", ItemEndpoints(*world), kConfiguredCredentials);
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->show();
    const std::filesystem::path package = home.Path() / "pkg.csv";
    const std::filesystem::path journal = home.Path() / "pkg.csv.journal";
    dialogs.packageFileAnswers << PathText(package);
    QTest::mouseClick(Find<QPushButton>(*window, "changeSavePath"), Qt::LeftButton);

    // Another list's journal, refused.
    AddItems(window->Jobs(), 301, 303);
    const engine::JournalKey sameKey{
        {"301", "302", "303"},
        platform::Utf8FromPath(home.Path() / "pkg"),
        engine::RowSettingsText(window->Options().Values(), window->Options().Mirrored(), "detail.tmall.test")};
    pelgrane::testing::WriteJournalFile(journal, {{"901", "902"}, sameKey.pictureFolder, sameKey.rowSettings}, {});
    dialogs.journalAnswer = engine::JournalAnswer::Refuse;
    QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);
    QCOMPARE(dialogs.journalsFound.size(), std::size_t{1});
    QVERIFY(!dialogs.journalsFound[0].matches);
    QCOMPARE(dialogs.journalsFound[0].difference, engine::JournalDifference::JobList);
    QCOMPARE(dialogs.journalsFound[0].journalPath, platform::Utf8FromPath(journal));
    QVERIFY(!window->Engine().Running());
    QVERIFY(world->Requests().empty());
    QVERIFY(std::filesystem::exists(journal));

    // This list's journal with 301 done, continued.
    const std::string restoredRow = "\"restored 301\"\r\n";
    pelgrane::testing::WriteJournalFile(journal, sameKey, {{0, "301", restoredRow}});
    dialogs.journalAnswer = engine::JournalAnswer::Continue;
    QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->Report() != nullptr, 60000);
    QCOMPARE(dialogs.journalsFound.size(), std::size_t{2});
    QVERIFY(dialogs.journalsFound[1].matches);
    QCOMPARE(dialogs.journalsFound[1].finishedItems, 1);
    QCOMPARE(window->Report()->SucceededLabel()->text(), QStringLiteral("成功下载： 3"));
    const std::string written = ReadBytes(package);
    QVERIFY(written.find(restoredRow) != std::string::npos);
    QVERIFY(written.find(G("宝贝302")) != std::string::npos);
    QVERIFY(written.find(G("宝贝303")) != std::string::npos);
    for (const world::RecordedRequest& request : world->Requests())
      QVERIFY(request.target.find("id=301") == std::string::npos);
    QVERIFY(!std::filesystem::exists(journal));
    QTRY_COMPARE(window->Jobs().RowCount(), std::size_t{0});
  }

  // With no failure the help button stays hidden; a deployment address that is not http(s)
  // is never handed to the desktop's opener.
  void reportWithoutFailures() {
    ScriptedDialogs dialogs;
    const WindowDialogs answers = dialogs.Dialogs();  // the window keeps a reference
    CompletionReportWindow report(engine::RunReport{2, 2, 0, "/tmp/", true, "", "", "", {}, {}, {}, 0, 0, {}},
                                  "file:///etc/passwd", "javascript:alert(1)", answers);
    report.show();
    QVERIFY(!report.FailureHelpButton()->isVisible());
    QVERIFY(report.TutorialButton()->isVisible());
    QTest::mouseClick(report.TutorialButton(), Qt::LeftButton);
    QVERIFY(dialogs.openedUrls.empty());
  }

  // While a run goes on: exactly the listed controls are off, the menu, the header toolbar,
  // the "配置" tab and "导出列表" stay usable; "暂停"/"继续" alternate; "停止" → "是" writes what
  // is complete (nothing here) and reports every item as failed.
  void controlsPauseExportAndStopYes() {
    world::TestWorld world(std::string{});
    world.SetLatency(std::chrono::seconds(20));
    TestHome home(world.HttpHost(), world.CaFile(), "", ItemEndpoints(world), kConfiguredCredentials);
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->show();
    auto* pause = Find<QPushButton>(*window, "pause");
    auto* stop = Find<QPushButton>(*window, "stop");
    const std::filesystem::path package = StartRunOn(*window, dialogs, home, 401, 402);
    QTRY_VERIFY(stop->isEnabled());
    QVERIFY(pause->isEnabled());
    for (const char* name : {"generate", "addToList", "importList", "changeSavePath", "deleteRows", "clearList"}) {
      QVERIFY2(!Find<QWidget>(*window, name)->isEnabled(), name);
    }
    QVERIFY(!window->Collect()->ListView()->isEnabled());
    QVERIFY(Find<QPushButton>(*window, "exportList")->isEnabled());
    QVERIFY(window->menuBar()->isEnabled());
    for (int n = 1; n <= 6; ++n) QVERIFY(window->HeaderButton(n)->isEnabled());
    QVERIFY(window->Tabs()->isTabEnabled(1));
    QTest::mouseClick(window->HeaderButton(4), Qt::LeftButton);
    QCOMPARE(window->Tabs()->currentIndex(), 1);
    QVERIFY(window->Settings()->isEnabled());
    QTest::mouseClick(window->HeaderButton(1), Qt::LeftButton);

    const std::filesystem::path exported = home.Path() / "list.txt";
    dialogs.saveListAnswers << PathText(exported);
    QTest::mouseClick(Find<QPushButton>(*window, "exportList"), Qt::LeftButton);
    QVERIFY(ReadBytes(exported).find("http://a.test/402") != std::string::npos);

    QTest::mouseClick(pause, Qt::LeftButton);
    QTRY_COMPARE(pause->text(), QStringLiteral("继续"));
    QVERIFY(window->Engine().Running());
    QTest::mouseClick(pause, Qt::LeftButton);
    QTRY_COMPARE(pause->text(), QStringLiteral("暂停"));

    QTRY_VERIFY(!world.Requests().empty());
    dialogs.stopAnswer = engine::StopAnswer::Yes;
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_VERIFY(!window->Engine().Running());
    QTRY_VERIFY(window->Report() != nullptr);
    QCOMPARE(window->Report()->TotalLabel()->text(), QStringLiteral("下载总数： 2"));
    QCOMPARE(window->Report()->SucceededLabel()->text(), QStringLiteral("成功下载： 0"));
    QCOMPARE(window->Report()->FailedLabel()->text(), QStringLiteral("下载失败： 2"));
    QTRY_VERIFY(Find<QPushButton>(*window, "generate")->isEnabled());
    QVERIFY(!stop->isEnabled());
    QVERIFY(!pause->isEnabled());
    QVERIFY(std::filesystem::exists(package));
    QCOMPARE(window->Jobs().RowCount(), 2u);
  }

  // "停止" → "是" writes the package, and "检查数据包" reads it, while the window's own timer
  // keeps ticking and the window shows a busy cursor. The write is held at its log line until
  // a tick arrives; the check reads a pipe that gets the package only after one.
  void stopWriteAndCheckLeaveTheWindowResponsive() {
    std::unique_ptr<world::TestWorld> world = ItemWorld({});
    world->SetLatency(std::chrono::seconds(20));
    TestHome home(world->HttpHost(), world->CaFile(), "", ItemEndpoints(*world), kConfiguredCredentials);
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->show();
    const std::filesystem::path package = StartRunOn(*window, dialogs, home, 801, 802);
    QTRY_VERIFY(!world->Requests().empty());

    std::atomic<bool> writing{false}, tickedWhileWriting{false}, busyWhileWriting{false};
    std::atomic<bool> checking{false}, tickedWhileChecking{false}, busyWhileChecking{false};
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      if (writing && !tickedWhileWriting) {
        busyWhileWriting = window->cursor().shape() == Qt::BusyCursor;
        tickedWhileWriting = true;
      }
      CompletionReportWindow* report = window->Report();
      if (checking && !tickedWhileChecking && report != nullptr && dialogs.packageChecks.empty()) {
        busyWhileChecking = report->cursor().shape() == Qt::BusyCursor && !report->CheckButton()->isEnabled();
        tickedWhileChecking = true;
      }
    });
    ticker.start();
    const auto waitFor = [](const std::atomic<bool>& flag) {
      for (int i = 0; i < 300 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    const std::string written = G(" 文件写成功！");
    const app::SubscriptionId subscription = window->Log().Subscribe([&](const app::LogEntry& entry) {
      if (entry.text.find(written) == std::string::npos) return;
      writing = true;
      waitFor(tickedWhileWriting);
      writing = false;
    });
    dialogs.stopAnswer = engine::StopAnswer::Yes;
    QTRY_VERIFY(Find<QPushButton>(*window, "stop")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(*window, "stop"), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(window->Report() != nullptr, qPrintable(FromGbk(window->Log().Text()).right(600)), 30000);
    window->Log().Unsubscribe(subscription);
    QVERIFY(tickedWhileWriting);
    QVERIFY(busyWhileWriting);
    QTRY_VERIFY(Find<QPushButton>(*window, "generate")->isEnabled());
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);

    // Where a pipe can stand in for the package, the check waits for its bytes until the timer
    // has ticked while it runs; elsewhere (Windows) the check reads the file as it is.
    const std::string bytes = ReadBytes(package);
    QVERIFY(!bytes.empty());
    pelgrane::testing::SlowFile slowPackage;
    if (pelgrane::testing::SlowFile::Supported()) {
      std::filesystem::remove(package);
      QVERIFY(slowPackage.Start(package, bytes, tickedWhileChecking));
    }
    checking = true;
    QTest::mouseClick(window->Report()->CheckButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.packageChecks.size(), std::size_t{1}, 10000);
    if (pelgrane::testing::SlowFile::Supported()) {
      QVERIFY(tickedWhileChecking);
      QVERIFY(busyWhileChecking);
    }
    QVERIFY2(dialogs.packageChecks[0].clean, qPrintable(dialogs.packageChecks[0].summary));
    QVERIFY(window->Report()->CheckButton()->isEnabled());
    QCOMPARE(window->Report()->cursor().shape(), Qt::ArrowCursor);
  }

  // Closing with a notification area hides the window; the run goes on to its report and a
  // double-click on the icon brings the window back. Without one, closing asks the exit
  // question and the window stays.
  void closeHidesWhileARunGoesOn() {
    std::unique_ptr<world::TestWorld> world = ItemWorld({});
    world->SetLatency(std::chrono::milliseconds(300));
    TestHome home(world->HttpHost(), world->CaFile(), "", ItemEndpoints(*world), kConfiguredCredentials);
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    dialogs.trayAvailable = false;
    window->close();
    QCOMPARE(dialogs.exitAsked, 1);
    QVERIFY(window->isVisible());

    dialogs.trayAvailable = true;
    AddItems(window->Jobs(), 501, 505);
    dialogs.packageFileAnswers << PathText(home.Path() / "pkg.csv");
    QTest::mouseClick(Find<QPushButton>(*window, "changeSavePath"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);
    QVERIFY(window->Engine().Running());
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(dialogs.exitAsked, 1);
    QVERIFY(window->Engine().Running());
    QTRY_VERIFY_WITH_TIMEOUT(window->Report() != nullptr, 60000);
    QCOMPARE(window->Report()->SucceededLabel()->text(), QStringLiteral("成功下载： 5"));
    QVERIFY(!window->Report()->FailureHelpButton()->isVisible());
    QCOMPARE(window->Jobs().RowCount(), 0u);

    QCOMPARE(window->TrayIcon()->toolTip(), window->windowTitle());
    emit window->TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
    // "系统菜单" → "退出程序" asks the exit question.
    QCOMPARE(window->SystemMenu()->title(), QStringLiteral("系统菜单"));
    QCOMPARE(window->SystemMenu()->actions().size(), 1);
    QCOMPARE(window->SystemMenu()->actions().front()->text(), QStringLiteral("退出程序"));
    window->SystemMenu()->actions().front()->trigger();
    QCOMPARE(dialogs.exitAsked, 2);
  }

  // "确 定" of the exit question while workers run: the window says so and, as the program
  // then does, is destroyed at once; the workers end and no package is written.
  void exitWhileRunningWritesNothing() {
    world::TestWorld world(std::string{});
    world.SetLatency(std::chrono::seconds(20));
    TestHome home(world.HttpHost(), world.CaFile(), "", ItemEndpoints(world), kConfiguredCredentials);
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    const std::filesystem::path package = StartRunOn(*window, dialogs, home, 601, 603);
    QTRY_VERIFY(!world.Requests().empty());
    QSignalSpy exits(window.get(), &MainWindow::exitConfirmed);
    dialogs.exitAnswer = true;
    window->SystemMenu()->actions().front()->trigger();
    QCOMPARE(exits.count(), 1);
    window.reset();
    QVERIFY(!std::filesystem::exists(package));
  }

  // "停止" → "否" after the run defaulted the package: the box keeps that package, and the
  // next run writes it.
  void stopNoKeepsTheDefaultPackage() {
    std::unique_ptr<world::TestWorld> world = ItemWorld({});
    world->SetLatency(std::chrono::seconds(20));
    TestHome home(world->HttpHost(), world->CaFile(), "", ItemEndpoints(*world), kConfiguredCredentials);
    pelgrane::testing::ScopedDesktop desktop(home.Path());
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    AddItems(window->Jobs(), 701, 702);
    QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);
    desktop.Restore();
    QTRY_VERIFY(!window->Collect()->SavePath().showsHint);
    const engine::SavePathBox box = window->Collect()->SavePath();
    QVERIFY(box.packagePath.rfind(platform::Utf8FromPath(desktop.Desktop()), 0) == 0);
    QTRY_VERIFY(!world->Requests().empty());
    dialogs.stopAnswer = engine::StopAnswer::No;
    QTest::mouseClick(Find<QPushButton>(*window, "stop"), Qt::LeftButton);
    QTRY_VERIFY(!window->Engine().Running());
    QTRY_VERIFY(Find<QPushButton>(*window, "generate")->isEnabled());
    QVERIFY(!std::filesystem::exists(platform::PathFromUtf8(box.packagePath)));
    QCOMPARE(window->Collect()->SavePath().packagePath, box.packagePath);
    QCOMPARE(window->Collect()->SavePath().packageFolder, box.packageFolder);
    QCOMPARE(window->Collect()->SavePath().packageBaseName, box.packageBaseName);

    world->SetLatency(std::chrono::milliseconds(0));
    QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->Report() != nullptr, 60000);
    QCOMPARE(window->Report()->SucceededLabel()->text(), QStringLiteral("成功下载： 2"));
    QVERIFY(ReadBytes(platform::PathFromUtf8(box.packagePath)).find(G("宝贝702")) != std::string::npos);
  }

  // A run refused for its size still chose the default package: the next run writes there.
  void refusedRunKeepsTheDefaultPackage() {
    TestHome home;
    pelgrane::testing::ScopedDesktop desktop(home.Path());
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    AddItems(window->Jobs(), 1, 1001);
    QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);
    desktop.Restore();
    QCOMPARE(dialogs.notices.size(), std::size_t{1});
    QVERIFY(!window->Engine().Running());
    QTRY_VERIFY(!window->Collect()->SavePath().showsHint);
    const engine::SavePathBox box = window->Collect()->SavePath();
    const std::string folder =
        platform::Utf8FromPath(desktop.Desktop() / platform::PathFromUtf8("Korvel生成数据包")) + "/";
    QCOMPARE(box.packageFolder, folder);
    QVERIFY(box.packageBaseName.rfind("csv", 0) == 0);
    QCOMPARE(box.packagePath, folder + box.packageBaseName + ".csv");
    QCOMPARE(Find<QLineEdit>(*window, "savePath")->text(), FromPath(box.packagePath));

    // The next run (items without a service fail quickly) writes that very file.
    while (window->Jobs().RowCount() > 1) window->Jobs().DeleteRow(window->Jobs().RowCount() - 1);
    QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->Report() != nullptr, 60000);
    QVERIFY(std::filesystem::exists(platform::PathFromUtf8(box.packagePath)));
  }

  // A package folder the descriptions cannot name in GBK, chosen or the default one under a
  // desktop path with such a character (a Windows user "Muñoz"), or one with '"': the run is
  // refused before it starts, with the window's message box naming the problem.
  void unusablePackageFoldersAreRefusedWithAMessageBox() {
    const struct {
      const char* name;
      const char* chosenFolder;  // under the program folder; nullptr: the default package
      const char* desktopUser;   // the folder the desktop is in
      const char* named;         // what the box must say
    } cases[] = {
        {"chosen with n tilde", "Muñoz", "u", "U+00F1"},
        {"chosen with a quote", "say \"hi\"", "u", "英文双引号"},
        {"default package on a desktop with n tilde", nullptr, "Muñoz", "U+00F1"},
    };
    for (const auto& c : cases) {
      TestHome home;
      pelgrane::testing::ScopedDesktop desktop(home.Path() / platform::PathFromUtf8(c.desktopUser));
      ScriptedDialogs dialogs;
      WindowDialogs windowDialogs = dialogs.Dialogs();
      windowDialogs.showNotice = StandardDialogs().showNotice;  // the real message box
      std::unique_ptr<MainWindow> window = MakeWindow(home, windowDialogs);
      QVERIFY(window);
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window.get()));
      std::filesystem::path chosen;
      if (c.chosenFolder != nullptr) {
        chosen = home.Path() / platform::PathFromUtf8(c.chosenFolder);
        dialogs.packageFileAnswers << PathText(chosen / "pkg.csv");
        QTest::mouseClick(Find<QPushButton>(*window, "changeSavePath"), Qt::LeftButton);
      }
      AddItems(window->Jobs(), 1, 1);
      // The box is modal: read and close it from inside its own event loop.
      QString shown;
      QTimer poll;
      connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        shown = box->windowTitle() + QStringLiteral(": ") + box->text();
        box->accept();
      });
      poll.start(20);
      QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);
      QTRY_VERIFY2(!shown.isEmpty(), c.name);
      poll.stop();
      desktop.Restore();
      QVERIFY2(shown.startsWith(QStringLiteral("提示: 数据包的保存路径里有")), qPrintable(shown));
      QVERIFY2(shown.contains(QString::fromUtf8(c.named)), qPrintable(shown));
      QVERIFY(!window->Engine().Running());
      QVERIFY(Find<QPushButton>(*window, "generate")->isEnabled());
      std::error_code error;  // a name Windows cannot hold is simply not there
      if (!chosen.empty()) QVERIFY2(!std::filesystem::exists(chosen, error), c.name);  // nothing made there
    }
  }

  // The real question about a journal the run cannot go on with says why, and its two buttons
  // delete it (是) or start nothing (否).
  void unfitJournalBoxSaysWhy() {
    const struct {
      engine::JournalDifference difference;
      const char* said;
      bool yes;
      engine::JournalAnswer answer;
    } cases[] = {
        {engine::JournalDifference::JobList, "它的宝贝列表和现在的不同", true, engine::JournalAnswer::Discard},
        {engine::JournalDifference::RowSettings, "另一种配置", false, engine::JournalAnswer::Refuse},
        {engine::JournalDifference::PictureFolder, "数据包文件夹被移动过", false, engine::JournalAnswer::Refuse},
        {engine::JournalDifference::Damaged, "已损坏", true, engine::JournalAnswer::Discard},
    };
    const WindowDialogs standard = StandardDialogs();
    for (const auto& c : cases) {
      engine::JournalFound found;
      found.journalPath = "/packages/pkg.csv.journal";
      found.difference = c.difference;
      found.recordedPictureFolder = "/old place/pkg";
      QString shown;
      QTimer poll;
      connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        shown = box->text();
        box->button(c.yes ? QMessageBox::Yes : QMessageBox::No)->click();
      });
      poll.start(20);
      const engine::JournalAnswer answer = standard.askJournal(nullptr, found);
      poll.stop();
      QVERIFY2(shown.contains(QString::fromUtf8(c.said)), qPrintable(shown));
      QVERIFY2(shown.contains(QStringLiteral("pkg.csv.journal")), qPrintable(shown));
      if (c.difference == engine::JournalDifference::PictureFolder) {
        QVERIFY2(shown.contains(QStringLiteral("old place")), qPrintable(shown));
      }
      QCOMPARE(answer, c.answer);
    }
  }

  // "更改" refused a name and emptied the box: "生成数据包" writes the default package as from
  // the hint, instead of running into a package that cannot be written with its pictures
  // loose in the chosen folder.
  void emptiedSavePathWritesTheDefaultPackage() {
    TestHome home;
    pelgrane::testing::ScopedDesktop desktop(home.Path());
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const std::filesystem::path chosenFolder = home.Path() / "chosen";
    std::filesystem::create_directories(chosenFolder);
    dialogs.packageFileAnswers << PathText((chosenFolder / ".csv"));
    QTest::mouseClick(Find<QPushButton>(*window, "changeSavePath"), Qt::LeftButton);
    QCOMPARE(Find<QLineEdit>(*window, "savePath")->text(), QString());
    AddItems(window->Jobs(), 1, 1);  // fails quickly: no service answers for it
    QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);
    desktop.Restore();
    QTRY_VERIFY_WITH_TIMEOUT(window->Report() != nullptr, 60000);

    const std::filesystem::path folder = desktop.Desktop() / platform::PathFromUtf8("Korvel生成数据包");
    QVERIFY(window->Report()->CheckButton()->isVisibleTo(window->Report()));  // written
    std::vector<std::string> packages;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".csv") packages.push_back(entry.path().filename().string());
    }
    QCOMPARE(packages.size(), std::size_t{1});
    QVERIFY(std::filesystem::is_empty(chosenFolder));
  }
  // A host that starts asking for a slide verification: the run pauses with the notice, no
  // item fails, and each of the notice's answers lets every item arrive: "登录" through the
  // login browser (which leaves the login's cookie in the shared store), "继续" once the host
  // lets us through again.
  void blockedRunShowsTheNoticeAndEveryItemArrives() {
    struct Answer {
      const char* name;
      const char* button;
    };
    for (const Answer answer : {Answer{"Login", "blockLogin"}, Answer{"Resume", "blockResume"}}) {
      net::ClearCookies();
      std::unique_ptr<world::TestWorld> world = ItemWorld({});
      world->ServeInterstitial({world::InterstitialKind::SlideVerification, 2, "world_login", "ok"});
      // A short slow-down after the block keeps the run short.
      TestHome home(world->HttpHost(), world->CaFile(), "",
                    ItemEndpoints(*world) + "[pacing]\nslowdownStartSeconds=0.1\n", kConfiguredCredentials);
      ScriptedDialogs dialogs;
      WindowDialogs answers = dialogs.Dialogs();
      int loginsOpened = 0;
      answers.openLoginBrowser = [&loginsOpened](QWidget*, const std::string&) {
        ++loginsOpened;
        net::ImportCookies("127.0.0.1\tFALSE\t/\tFALSE\t0\tworld_login\tok\n");
      };
      std::unique_ptr<MainWindow> window = MakeWindow(home, answers);
      QVERIFY(window);
      window->show();
      AddItems(window->Jobs(), 301, 305);
      dialogs.packageFileAnswers << PathText(home.Path() / "pkg.csv");
      QTest::mouseClick(Find<QPushButton>(*window, "changeSavePath"), Qt::LeftButton);
      QTest::mouseClick(Find<QPushButton>(*window, "generate"), Qt::LeftButton);

      QTRY_VERIFY_WITH_TIMEOUT(window->BlockNotice() != nullptr && window->BlockNotice()->isVisible(), 30000);
      BlockNoticeWindow* notice = window->BlockNotice();
      QVERIFY2(notice->Text()->text().contains(QString::fromStdString(world->HttpHost())), answer.name);
      QCOMPARE(notice->LoginButton()->text(), QStringLiteral("登录"));
      QCOMPARE(notice->ResumeButton()->text(), QStringLiteral("继续"));
      QTRY_COMPARE(Find<QPushButton>(*window, "pause")->text(), QStringLiteral("继续"));
      QTest::qWait(300);
      QVERIFY2(window->Report() == nullptr, "a block is no reason to end the run");
      QCOMPARE(window->Jobs().RowCount(), 5u);

      if (std::string(answer.name) == "Resume") world->StopInterstitial();
      QTest::mouseClick(notice->findChild<QPushButton*>(QLatin1String(answer.button)), Qt::LeftButton);
      QVERIFY(!notice->isVisible());
      QTRY_VERIFY_WITH_TIMEOUT(window->Report() != nullptr, 60000);
      QCOMPARE(window->Report()->SucceededLabel()->text(), QStringLiteral("成功下载： 5"));
      QCOMPARE(window->Report()->FailedLabel()->text(), QStringLiteral("下载失败： 0"));
      QCOMPARE(loginsOpened, std::string(answer.name) == "Login" ? 1 : 0);
      QVERIFY(world->TurnedAway() > 0);
    }
    net::ClearCookies();
  }
};

// The operation log view shows each CR LF line end as one line break.
class LogViewTest : public QObject {
  Q_OBJECT
 private slots:
  void lineEndsAreSingleBreaks() {
    TestHome home;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->Log().AppendLog(G("一\r\n"));
    window->Log().AppendLog(G("二\r\n"));
    auto* view = window->findChild<QPlainTextEdit*>(QStringLiteral("operationLog"));
    QTRY_VERIFY(view->toPlainText().endsWith(QStringLiteral("一\n二\n")));
    QString expected = FromGbk(window->Log().Text());
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(view->toPlainText(), expected);
    QVERIFY(!view->toPlainText().contains(QLatin1Char('\r')));
  }
};

PELGRANE_UI_TEST(GenerationWorldTest);
PELGRANE_UI_TEST(LogViewTest);

}  // namespace pelgrane::ui::testing

#include "generation_test.moc"
