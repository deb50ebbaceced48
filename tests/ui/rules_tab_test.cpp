// The "修改规则" tab: every control written to rules.ini and read back by a new window, a value
// the core refuses is not saved, and "生成数据包" stops on a malformed rules file.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "collect/job_list.h"
#include "rules/default_forbidden_words.h"
#include "rules/rules_file.h"
#include "support/temp_folder.h"
#include "ui/collect_tab.h"
#include "ui/main_window.h"
#include "ui/rules_tab.h"
#include "ui_test_registry.h"
#include "ui_test_support.h"

namespace pelgrane::ui::testing {

// Checks the path of a rule from the tab's controls to rules.ini and back, and what happens when a
// value on that path is bad. Each test builds its own home and window, so it starts without a
// rules file. The round trip compares three views of the same input: the tab's Values(), the raw
// file text and the result of ParseRules(). The two failure tests rely on the scripted dialogs,
// which collect notices instead of showing them, and expect exactly one that names the section and
// key.
class RulesTabTest : public QObject {
  Q_OBJECT
 private slots:
  void saveAndLoadRoundTrip() {
    TestHome home;
    ScriptedDialogs dialogs;
    rules::RulesFileValues typed;
    {
      // This block ends the first window's life before the second is made. Only `typed` and the
      // file survive it, so the later comparison cannot be met by values still held in a widget.
      auto window = MakeWindow(home, dialogs.Dialogs());
      QVERIFY(window);
      // The word list must be in the home as soon as the window exists, before any save, because
      // the form below names it as its words file.
      QVERIFY(std::filesystem::exists(home.Path() / rules::kForbiddenWordsFileName));
      const struct {
        const char* name;
        QString text;
      } fields[] = {{"rulesMultiply", QStringLiteral("1.30")},
                    {"rulesAdd", QStringLiteral("5")},
                    {"rulesMinimum", QStringLiteral("1")},
                    {"rulesPrefix", QStringLiteral("【包邮】")},
                    {"rulesSuffix", QStringLiteral("正品")},
                    {"rulesMaxBytes", QStringLiteral("60")},
                    {"rulesWordsFile", QString::fromLatin1(rules::kForbiddenWordsFileName)},
                    {"rulesStockSet", QStringLiteral("99")},
                    {"rulesStockCap", QStringLiteral("100")},
                    {"rulesPostageId", QStringLiteral("12345")},
                    {"rulesSellerCids", QStringLiteral(",11,22,")}};
      for (const auto& field : fields) FindControl<QLineEdit>(*window, field.name)->setText(field.text);
      // Choices are set by position but stored as text: index 3 here becomes "0.9", which the
      // parser reads as EndingNine, and index 2 of the words action becomes "report". Reordering
      // the entries would break this.
      FindControl<QComboBox>(*window, "rulesRound")->setCurrentIndex(3);
      FindControl<QComboBox>(*window, "rulesWordsAction")->setCurrentIndex(2);
      // The empty middle line must be dropped, so three lines give two entries. Their order must
      // hold, and the second one starts from the text the first one produces.
      FindControl<QPlainTextEdit>(*window, "rulesReplacements")
          ->setPlainText(QStringLiteral("旧款=>新款\n\n新款=>2025新款"));
      window->Tabs()->setCurrentIndex(3);
      FindControl<QPushButton>(*window, "saveRules")->click();
      QVERIFY2(dialogs.notices.empty(), qPrintable(NoticeTexts(dialogs.notices)));
      QVERIFY(std::filesystem::exists(rules::RulesFilePath(home.Path())));
      typed = window->Rules()->Values();
      QCOMPARE(typed.round, std::string("0.9"));
      QCOMPARE(typed.wordsAction, std::string("report"));
      QCOMPARE(typed.replacements, (std::vector<std::string>{"旧款=>新款", "新款=>2025新款"}));
    }
    const std::string file = pelgrane::testing::ReadFile(rules::RulesFilePath(home.Path()));
    QVERIFY2(file.find("multiply=1.30") != std::string::npos, file.c_str());
    // Entries are numbered after blank lines are dropped, so the third line typed is stored as
    // replace2. Its value contains "=" itself and must be written unchanged.
    QVERIFY2(file.find("replace2=新款=>2025新款") != std::string::npos, file.c_str());
    const rules::RulesLoad load = rules::ParseRules(file, home.Path(), "rules.ini");
    QVERIFY2(load.error.empty(), load.error.c_str());
    QCOMPARE(load.rules.price.rounding, rules::PriceRounding::EndingNine);

    auto window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    QVERIFY(window->Rules()->Values() == typed);
    QCOMPARE(FindControl<QComboBox>(*window, "rulesRound")->currentIndex(), 3);

    // For the README: the tab as the user sees it.
    window->Tabs()->setCurrentIndex(3);
    QDir().mkpath(QStringLiteral(PELGRANE_SCREENSHOT_DIR));
    QVERIFY(window->Rules()->grab().save(QStringLiteral(PELGRANE_SCREENSHOT_DIR "/rules-tab.png")));
  }

  void refusedValueIsNotSaved() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    // "很多" means "many" and is no number, so saving has to fail on the stock cap.
    FindControl<QLineEdit>(*window, "rulesStockCap")->setText(QStringLiteral("很多"));
    QVERIFY(!window->Rules()->SaveRules());
    QCOMPARE(dialogs.notices.size(), 1u);
    QVERIFY2(Q(dialogs.notices.back().text).contains(QStringLiteral("[stock] cap")),
             qPrintable(Q(dialogs.notices.back().text)));
    // Opening a window does not create the rules file, so its absence shows that the refused save
    // wrote nothing at all.
    QVERIFY(!std::filesystem::exists(rules::RulesFilePath(home.Path())));
  }

  void malformedRulesStopTheRun() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    // Written after the window opened, so the bad value is only noticed if the run reads the file
    // at the click. The temporary stream closes at the end of this statement, which puts the full
    // text on disk before that.
    std::ofstream(rules::RulesFilePath(home.Path()), std::ios::binary) << "[price]\nround=0.5\n";
    QTest::mouseClick(window->Collect()->GenerateButton(), Qt::LeftButton);
    QCOMPARE(dialogs.notices.size(), 1u);
    QVERIFY2(Q(dialogs.notices.back().text).contains(QStringLiteral("第 2 行 [price] round")),
             qPrintable(Q(dialogs.notices.back().text)));
  }
};

PELGRANE_UI_TEST(RulesTabTest);

}  // namespace pelgrane::ui::testing

#include "rules_tab_test.moc"
