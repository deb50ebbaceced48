// The main window's frame: header commands, the banner, the menu, the sliders and the exit question.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "layout_faults.h"
#include "ui/collect_tab.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui_test_registry.h"
#include "ui_test_support.h"

namespace pelgrane::ui::testing {

// Drives a complete MainWindow through its buttons, menu actions, sliders and tray signal, then
// reads the outcome from the window's accessors and child widgets. init() gives every test a fresh
// home, a set of scripted dialogs and a window built on both, so no state carries over between
// tests or data rows. The scripted dialogs take the place of questions to a person: a test sets
// their answers before acting and reads their counters afterwards. Child widgets are looked up by
// object name, so renaming one in the window breaks these tests.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    home_ = std::make_unique<TestHome>();
    dialogs_ = std::make_unique<ScriptedDialogs>();
    window_ = MakeWindow(*home_, dialogs_->Dialogs());
    QVERIFY(window_);
  }
  void cleanup() {
    // The window goes first because it was built on the dialogs and the home, which have to
    // outlive it.
    window_.reset();
    dialogs_.reset();
    home_.reset();
  }

  void showsTheWindowAsLaidOut() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Pelgrane V3.58"));
    QCOMPARE(window_->size(), QSize(900, 700));
    const QStringList captions = {QStringLiteral("单个采集"), QStringLiteral("列表采集"), QStringLiteral("店铺采集"),
                                  QStringLiteral("下载配置"), QStringLiteral("使用帮助"), QStringLiteral("退出系统")};
    // Header buttons are numbered from 1 and the captions from 0, so button 6 is compared with
    // captions[5], "退出系统".
    for (int n = 1; n <= 6; ++n) QCOMPARE(window_->HeaderButton(n)->text(), captions[n - 1]);
    QCOMPARE(window_->Tabs()->count(), 4);
    QCOMPARE(window_->Tabs()->tabText(0), QStringLiteral("采集"));
    QCOMPARE(window_->Tabs()->tabText(1), QStringLiteral("配置"));
    QCOMPARE(window_->Tabs()->tabText(2), QStringLiteral("帮助"));
    QCOMPARE(window_->Tabs()->tabText(3), QStringLiteral("修改规则"));
    QCOMPARE(window_->BannerPictureShown(), std::optional<BannerPicture>(BannerPicture::SingleItem));
    QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("versionPanel"))->text(), QStringLiteral("版本号：V3.58"));
    QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("versionPanel"))->width(), 150);
    QMenu* menu = window_->menuBar()->findChild<QMenu*>(QStringLiteral("functionMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("功能菜单"));
    QStringList entries;
    for (QAction* action : menu->actions()) entries << action->text();
    // The menu words its last two entries differently from the header: "帮助" and "退出" rather than
    // "使用帮助" and "退出系统".
    QCOMPARE(entries, (QStringList{QStringLiteral("单个采集"), QStringLiteral("列表采集"), QStringLiteral("店铺采集"),
                                   QStringLiteral("下载配置"), QStringLiteral("帮助"), QStringLiteral("退出")}));
    // Nothing cut off or covered, the entry rows in line (the screenshot test does the same
    // under a real X server, the settings tab and the report included).
    window_->show();
    // The layout can only be judged once the window is really on screen with its final geometry.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    const QStringList faults = MainWindowLayoutFaults(*window_);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  // The label, banner and mode columns together pin down what a command changes. Modes are stored
  // as int so that the table needs no meta type for the enum, and headerCommands() casts the
  // window's mode the same way.
  void headerCommands_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<int>("mode");
    const int single = static_cast<int>(collect::CollectMode::SingleItem);
    const int list = static_cast<int>(collect::CollectMode::List);
    const int shop = static_cast<int>(collect::CollectMode::Shop);
    const QString singleBanner =
        QStringLiteral("【单个模式】 就是指定采集一个点宝贝 输入该宝贝地址即可进行采集 可以添加多个");
    const QString listBanner =
        QStringLiteral("【列表模式】 就是仅仅采集某个店铺的一个分类 输入分类的网页地址即可进行采集");
    const QString shopBanner =
        QStringLiteral("【店铺模式】 就是采集整个店铺的所有宝贝 只需输入店铺的首页地址即可进行采集");
    // Commands 4 and 5 follow command 3 in each row, so the mode they leave alone is "店铺".
    QTest::newRow("1 单个采集") << 1 << false << QStringLiteral("宝贝地址：") << 0 << singleBanner << single;
    QTest::newRow("2 列表采集") << 2 << false << QStringLiteral("列表地址：") << 0 << listBanner << list;
    QTest::newRow("3 店铺采集") << 3 << false << QStringLiteral("店铺地址：") << 0 << shopBanner << shop;
    QTest::newRow("4 下载配置") << 4 << false << QStringLiteral("店铺地址：") << 1
                                << QStringLiteral("可以对采集的一些信息进行设置") << shop;
    QTest::newRow("5 使用帮助") << 5 << false << QStringLiteral("店铺地址：") << 2 << QString() << shop;
    QTest::newRow("menu 列表采集") << 2 << true << QStringLiteral("列表地址：") << 0 << listBanner << list;
    QTest::newRow("menu 帮助") << 5 << true << QStringLiteral("店铺地址：") << 2 << QString() << shop;
  }

  void headerCommands() {
    QFETCH(int, command);
    QFETCH(bool, fromMenu);
    QFETCH(QString, label);
    QFETCH(int, tab);
    QFETCH(QString, banner);
    QFETCH(int, mode);
    // Puts the fresh window into shop mode first, since commands 4 and 5 are expected to change
    // the tab and banner but keep the address label and mode.
    if (command >= 4) window_->HeaderCommand(3);
    // Starting from tab 1 means that a row expecting tab 0 or 2 passes only if the command really
    // switches.
    window_->Tabs()->setCurrentIndex(1);
    if (fromMenu) {
      // Actions are named after the header command they share, "menu2" for "列表采集" for example;
      // trigger() runs one without opening the menu.
      window_->findChild<QAction*>(QStringLiteral("menu%1").arg(command))->trigger();
    } else {
      QTest::mouseClick(window_->HeaderButton(command), Qt::LeftButton);
    }
    QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("addressLabel"))->text(), label);
    QCOMPARE(window_->Tabs()->currentIndex(), tab);
    QCOMPARE(window_->BannerText(), banner);
    QCOMPARE(static_cast<int>(window_->Collect()->Box().Mode()), mode);
  }

  void exitAsksFirst() {
    // The window only reports a confirmed exit through this signal, so the test can count it
    // without the program ending.
    QSignalSpy confirmed(window_.get(), &MainWindow::exitConfirmed);
    QTest::mouseClick(window_->HeaderButton(6), Qt::LeftButton);
    QCOMPARE(dialogs_->exitAsked, 1);
    // The scripted answer is still a refusal here, so the question was asked but no exit may be
    // signalled.
    QCOMPARE(confirmed.count(), 0);
    // The close box asks the same question.
    dialogs_->exitAnswer = true;
    window_->show();
    window_->close();
    // The counter is cumulative: one question from the header button and one from the close box
    // make 2, while only the accepted one raises the signal.
    QCOMPARE(dialogs_->exitAsked, 2);
    QCOMPARE(confirmed.count(), 1);
  }

  // The close box hides the window; the notification icon's activation brings it back in its
  // normal state. StatusNotifier desktops only ever send Trigger, the Windows shell and XEmbed
  // trays DoubleClick too; the right button's Context only opens "系统菜单".
  void trayIconBringsTheWindowBack_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("shown");
    QTest::newRow("Trigger (StatusNotifier click)") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("DoubleClick") << int(QSystemTrayIcon::DoubleClick) << true;
    QTest::newRow("Context") << int(QSystemTrayIcon::Context) << false;
    QTest::newRow("MiddleClick") << int(QSystemTrayIcon::MiddleClick) << false;
  }

  void trayIconBringsTheWindowBack() {
    QFETCH(int, reason);
    QFETCH(bool, shown);
    // Must be set before close(): with a tray the close box hides the window and asks nothing,
    // whereas exitAsksFirst() gets the question from the same call.
    dialogs_->trayAvailable = true;
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Minimized before it is hidden, so that bringing it back has to undo both states; merely
    // showing it again would leave it minimized.
    window_->showMinimized();
    window_->close();
    QVERIFY(!window_->isVisible());
    QCOMPARE(dialogs_->exitAsked, 0);
    // Emitting the icon's own signal stands in for the desktop, so the test needs no real tray or
    // mouse click.
    emit window_->TrayIcon()->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
    QCOMPARE(window_->isVisible(), shown);
    if (shown) QVERIFY(!window_->isMinimized());
  }

  void slidersRecolourThePalette() {
    QCOMPARE(window_->Skin().hue, 180);
    QCOMPARE(window_->Skin().saturation, -14);
    QCOMPARE(window_->Skin().brightness, 10);
    const QColor before = window_->palette().color(QPalette::Highlight);
    auto* hue = window_->findChild<QSlider*>(QStringLiteral("色调"));
    QVERIFY(hue);
    // The slider's scale is shifted against the stored hue: position 361 is hue 180, a difference
    // of 181. Position 181 + 60 = 241 must therefore give hue 60.
    QCOMPARE(hue->value(), 361);
    hue->setValue(181 + 60);
    QCOMPARE(window_->Skin().hue, 60);
    QVERIFY(window_->palette().color(QPalette::Highlight) != before);
    window_->findChild<QSlider*>(QStringLiteral("亮度"))->setValue(0);
    // Brightness has its own shift: position 0 is -101, the dark end, where the window colour must
    // come out almost black (lightness below 10 of 255).
    QCOMPARE(window_->Skin().brightness, -101);
    QVERIFY(window_->palette().color(QPalette::Window).lightness() < 10);
  }

  void everyControlHasAnAccessibleName() {
    QStringList unnamed;
    int controls = 0;
    // The search is recursive and includes hidden widgets, so controls on tabs that are not in
    // front are checked as well.
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
      const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                           qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                           qobject_cast<QComboBox*>(widget) || qobject_cast<QSlider*>(widget);
      // Counted before the exceptions below are applied, so the total covers Qt's helper controls
      // too.
      if (control) ++controls;
      // Qt's own helper buttons (scroll arrows of the tab bar) are not ours.
      if (control && widget->accessibleName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")) &&
          !widget->inherits("QTabBar") && !widget->inherits("QHeaderView") && !widget->inherits("QTableCornerButton") &&
          widget->parent() != nullptr && !widget->parent()->inherits("QTabBar")) {
        // Collected as class:objectName instead of failing at once, so one run lists all the
        // unnamed controls.
        unnamed << (QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(':') + widget->objectName());
      }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    // Without a lower bound the test would also pass if the walk found no controls at all.
    QVERIFY(controls > 30);  // the walk reached the tabs' controls
  }

 private:
  // Members are destroyed in reverse order, so even without cleanup() the window would go before
  // the dialogs and the home.
  std::unique_ptr<TestHome> home_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<MainWindow> window_;
};

PELGRANE_UI_TEST(MainWindowTest);

}  // namespace pelgrane::ui::testing

#include "main_window_test.moc"
