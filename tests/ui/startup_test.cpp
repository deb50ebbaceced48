// The window's start-up sequence: the credential failure ends it with its message, and a newer
// delivered version brings the upgrade message once the window is shown.
#include <QTest>
#include <filesystem>

#include "ui/desktop_startup.h"
#include "ui_test_registry.h"
#include "ui_test_support.h"

namespace pelgrane::ui::testing {

class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  void missingCredentialsEndStartUp() {
    TestHome home;
    std::filesystem::remove(home.Path() / "credentials");
    ScriptedDialogs dialogs;
    const DesktopStart start = StartDesktop(home.Path(), dialogs.Dialogs());
    QVERIFY(!start.window);
    QCOMPARE(dialogs.notices.size(), 1u);
    QCOMPARE(Q(dialogs.notices[0].title), QStringLiteral("提示"));
    QCOMPARE(Q(dialogs.notices[0].text), QStringLiteral("预定信息 加载失败，请重新启动--"));
  }

  void newerVersionIsAnnounced_data() {
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("announced");
    QTest::newRow("newer") << "359" << true;
    QTest::newRow("same") << "358" << false;
    QTest::newRow("none") << "" << false;
  }

  void newerVersionIsAnnounced() {
    QFETCH(QString, latest);
    QFETCH(bool, announced);
    TestHome home("item.taobao.test", "", latest.toStdString());
    ScriptedDialogs dialogs;
    const DesktopStart start = StartDesktop(home.Path(), dialogs.Dialogs());
    QVERIFY(start.window);
    QVERIFY(start.window->isVisible());
    // The options file is written on the first start and loaded into the page.
    QVERIFY(std::filesystem::exists(home.OptionsFile()));
    QCOMPARE(dialogs.notices.size(), announced ? 1u : 0u);
    if (announced) {
      QCOMPARE(Q(dialogs.notices[0].title), QStringLiteral("提示"));
      QCOMPARE(Q(dialogs.notices[0].text), QStringLiteral("版本已升级，工具开始页右侧有下载链接！"));
    }
  }
};

PELGRANE_UI_TEST(StartupTest);

}  // namespace pelgrane::ui::testing

#include "startup_test.moc"
