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

// Each slot makes its own TestHome, so settings saved by one test cannot reach another. Inside a
// slot, a second MakeWindow on the same home plays the part of a restart: what its controls show
// was loaded, not left over from the first window.
class SettingsTabTest : public QObject {
  Q_OBJECT
 private slots:
  void freshStartShowsTheDefaults() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = MakeWindow(home, dialogs.Dialogs());
    // QVERIFY leaves the slot when it fails, so the null that MakeWindow returns after a failed
    // start is not dereferenced below.
    QVERIFY(window);
    QVERIFY(FindControl<QCheckBox>(*window, "downloadPictures")->isChecked());
    QCOMPARE(FindControl<QComboBox>(*window, "failurePolicy")->currentText(), QStringLiteral("重新下载 仍失败删除"));
    QVERIFY(FindControl<QRadioButton>(*window, "leaveLinks")->isChecked());
    for (const char* box :
         {"tmallCustomToStandard", "dropPromoTables", "trimLongSaleNames", "dropSaleProperties", "dropSaleAliases"}) {
      // The box name is the failure message, because the line alone would not tell which of the
      // five controls was checked.
      QVERIFY2(!FindControl<QCheckBox>(*window, box)->isChecked(), box);
    }
    QVERIFY(FindControl<QRadioButton>(*window, "format5")->isChecked());
    QCOMPARE(window->Options().Mirrored().formatVersion, 5);
    QCOMPARE(window->Options().Values().linkHandling, app::LinkHandling::Leave);
  }

  // The values set here differ from those freshStartShowsTheDefaults expects, so a second window
  // that loaded nothing would show the defaults and fail.
  void saveAndLoadRoundTrip() {
    TestHome home;
    ScriptedDialogs dialogs;
    {
      // This window lives in an inner scope and is destroyed before the second one is built on the
      // same home.
      auto window = MakeWindow(home, dialogs.Dialogs());
      QVERIFY(window);
      FindControl<QCheckBox>(*window, "downloadPictures")->setChecked(false);
      // The index is not the stored number: entry 0, "保持不变", is mirrored as policy 1 after the
      // save, and the second window must turn 1 back into that entry.
      FindControl<QComboBox>(*window, "failurePolicy")->setCurrentIndex(0);
      // A simulated click also emits clicked(), which setChecked() does not, so this takes the
      // user's path through the radio button.
      QTest::mouseClick(FindControl<QRadioButton>(*window, "replaceLinks"), Qt::LeftButton);
      QTest::keyClicks(FindControl<QLineEdit>(*window, "replacementLink"), QStringLiteral("https://shop.test/"));
      FindControl<QCheckBox>(*window, "tmallCustomToStandard")->setChecked(true);
      FindControl<QCheckBox>(*window, "dropSaleAliases")->setChecked(true);
      FindControl<QRadioButton>(*window, "format4")->setChecked(true);

      // The live options follow the controls at once; the mirrored fields wait for the save.
      QCOMPARE(window->Options().Values().linkHandling, app::LinkHandling::Replace);
      QCOMPARE(window->Options().Values().replacementLink, std::string("https://shop.test/"));
      QVERIFY(window->Options().Values().tmallCustomToStandard);
      // The radio button already shows format 4, but the mirrored version stays at 5 until the
      // save below makes it 4.
      QCOMPARE(window->Options().Mirrored().formatVersion, 5);

      QTest::mouseClick(FindControl<QPushButton>(*window, "saveSettings"), Qt::LeftButton);
      QCOMPARE(dialogs.notices.size(), 1u);
      QCOMPARE(Q(dialogs.notices.back().title), QStringLiteral("提示"));
      QCOMPARE(Q(dialogs.notices.back().text), QStringLiteral("已经保存！"));
      QCOMPARE(window->Options().Mirrored().formatVersion, 4);
      QCOMPARE(window->Options().Mirrored().pictureFailurePolicy, 1);
      QVERIFY(!window->Options().Mirrored().downloadDescriptionPictures);
    }
    auto window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    QVERIFY(!FindControl<QCheckBox>(*window, "downloadPictures")->isChecked());
    QCOMPARE(FindControl<QComboBox>(*window, "failurePolicy")->currentText(), QStringLiteral("保持不变"));
    QVERIFY(FindControl<QRadioButton>(*window, "replaceLinks")->isChecked());
    QCOMPARE(FindControl<QLineEdit>(*window, "replacementLink")->text(), QStringLiteral("https://shop.test/"));
    QVERIFY(FindControl<QCheckBox>(*window, "tmallCustomToStandard")->isChecked());
    QVERIFY(FindControl<QCheckBox>(*window, "dropSaleAliases")->isChecked());
    // A box left alone must come back unchecked, which shows that the boxes are loaded one by one
    // and not all set together.
    QVERIFY(!FindControl<QCheckBox>(*window, "dropPromoTables")->isChecked());
    QVERIFY(FindControl<QRadioButton>(*window, "format4")->isChecked());
    QCOMPARE(window->Options().Mirrored().formatVersion, 4);
  }

  void replacementWithoutLinkStopsTheSave() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    // The replacement link stays empty here, and that is the condition the save refuses.
    QTest::mouseClick(FindControl<QRadioButton>(*window, "replaceLinks"), Qt::LeftButton);
    FindControl<QRadioButton>(*window, "format4")->setChecked(true);
    QTest::mouseClick(FindControl<QPushButton>(*window, "saveSettings"), Qt::LeftButton);
    QCOMPARE(dialogs.notices.size(), 1u);
    QCOMPARE(Q(dialogs.notices.back().title), QString());
    QCOMPARE(Q(dialogs.notices.back().text), QStringLiteral("请填写待替换链接！"));
    // The version comes after the check: it was not saved.
    auto reloaded = MakeWindow(home, dialogs.Dialogs());
    // The first window is still open, so what this one shows was stored by the click itself and
    // not by anything done on closing.
    QVERIFY(reloaded);
    // The save stops part-way and undoes nothing: the link choice made before the check is kept,
    // while the version falls back to 5.
    QVERIFY(FindControl<QRadioButton>(*reloaded, "replaceLinks")->isChecked());
    QVERIFY(FindControl<QRadioButton>(*reloaded, "format5")->isChecked());
  }
};

PELGRANE_UI_TEST(SettingsTabTest);

}  // namespace pelgrane::ui::testing

#include "settings_tab_test.moc"
