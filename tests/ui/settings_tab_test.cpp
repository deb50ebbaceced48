// The "配置" tab: LoadSettings into the controls, "保存配置" from them, and the live options.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ui/main_window.h"
#include "ui/settings_tab.h"
#include "ui_test_registry.h"
#include "ui_test_support.h"

namespace pelgrane::ui::testing {

class SettingsTabTest : public QObject {
  Q_OBJECT
 private:
  template <typename Widget>
  static Widget* Find(MainWindow& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QLatin1String(name));
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
  }

 private slots:
  void freshStartShowsTheDefaults() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    QVERIFY(Find<QCheckBox>(*window, "downloadPictures")->isChecked());
    QCOMPARE(Find<QComboBox>(*window, "failurePolicy")->currentText(), QStringLiteral("重新下载 仍失败删除"));
    QVERIFY(Find<QRadioButton>(*window, "leaveLinks")->isChecked());
    for (const char* box :
         {"tmallCustomToStandard", "dropPromoTables", "trimLongSaleNames", "dropSaleProperties", "dropSaleAliases"}) {
      QVERIFY2(!Find<QCheckBox>(*window, box)->isChecked(), box);
    }
    QVERIFY(Find<QRadioButton>(*window, "format5")->isChecked());
    QCOMPARE(window->Options().Mirrored().formatVersion, 5);
    QCOMPARE(window->Options().Values().linkHandling, app::LinkHandling::Leave);
  }

  void saveAndLoadRoundTrip() {
    TestHome home;
    ScriptedDialogs dialogs;
    {
      auto window = MakeWindow(home, dialogs.Dialogs());
      QVERIFY(window);
      Find<QCheckBox>(*window, "downloadPictures")->setChecked(false);
      Find<QComboBox>(*window, "failurePolicy")->setCurrentIndex(0);
      QTest::mouseClick(Find<QRadioButton>(*window, "replaceLinks"), Qt::LeftButton);
      QTest::keyClicks(Find<QLineEdit>(*window, "replacementLink"), QStringLiteral("https://shop.test/"));
      Find<QCheckBox>(*window, "tmallCustomToStandard")->setChecked(true);
      Find<QCheckBox>(*window, "dropSaleAliases")->setChecked(true);
      Find<QRadioButton>(*window, "format4")->setChecked(true);

      // The live options follow the controls at once; the mirrored fields wait for the save.
      QCOMPARE(window->Options().Values().linkHandling, app::LinkHandling::Replace);
      QCOMPARE(window->Options().Values().replacementLink, std::string("https://shop.test/"));
      QVERIFY(window->Options().Values().tmallCustomToStandard);
      QCOMPARE(window->Options().Mirrored().formatVersion, 5);

      QTest::mouseClick(Find<QPushButton>(*window, "saveSettings"), Qt::LeftButton);
      QCOMPARE(dialogs.notices.size(), 1u);
      QCOMPARE(Q(dialogs.notices.back().title), QStringLiteral("提示"));
      QCOMPARE(Q(dialogs.notices.back().text), QStringLiteral("已经保存！"));
      QCOMPARE(window->Options().Mirrored().formatVersion, 4);
      QCOMPARE(window->Options().Mirrored().pictureFailurePolicy, 1);
      QVERIFY(!window->Options().Mirrored().downloadDescriptionPictures);
    }
    auto window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    QVERIFY(!Find<QCheckBox>(*window, "downloadPictures")->isChecked());
    QCOMPARE(Find<QComboBox>(*window, "failurePolicy")->currentText(), QStringLiteral("保持不变"));
    QVERIFY(Find<QRadioButton>(*window, "replaceLinks")->isChecked());
    QCOMPARE(Find<QLineEdit>(*window, "replacementLink")->text(), QStringLiteral("https://shop.test/"));
    QVERIFY(Find<QCheckBox>(*window, "tmallCustomToStandard")->isChecked());
    QVERIFY(Find<QCheckBox>(*window, "dropSaleAliases")->isChecked());
    QVERIFY(!Find<QCheckBox>(*window, "dropPromoTables")->isChecked());
    QVERIFY(Find<QRadioButton>(*window, "format4")->isChecked());
    QCOMPARE(window->Options().Mirrored().formatVersion, 4);
  }

  void replacementWithoutLinkStopsTheSave() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    QTest::mouseClick(Find<QRadioButton>(*window, "replaceLinks"), Qt::LeftButton);
    Find<QRadioButton>(*window, "format4")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(*window, "saveSettings"), Qt::LeftButton);
    QCOMPARE(dialogs.notices.size(), 1u);
    QCOMPARE(Q(dialogs.notices.back().title), QString());
    QCOMPARE(Q(dialogs.notices.back().text), QStringLiteral("请填写待替换链接！"));
    // The version comes after the check: it was not saved.
    auto reloaded = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(reloaded);
    QVERIFY(Find<QRadioButton>(*reloaded, "replaceLinks")->isChecked());
    QVERIFY(Find<QRadioButton>(*reloaded, "format5")->isChecked());
  }
};

PELGRANE_UI_TEST(SettingsTabTest);

}  // namespace pelgrane::ui::testing

#include "settings_tab_test.moc"
