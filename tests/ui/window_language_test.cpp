// The window speaks Chinese where Qt and the core would not: Qt's own texts (context menus,
// message-box buttons) and the findings of "检查数据包".
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <filesystem>
#include <fstream>

#include "package/csv_headers.h"
#include "platform/utf8_path.h"
#include "ui/completion_report_window.h"
#include "ui/qt_text.h"
#include "ui/qt_translations.h"
#include "ui_test_registry.h"
#include "ui_test_support.h"

namespace pelgrane::ui::testing {
namespace {

namespace fs = std::filesystem;

// A 4.x row: 46 fields, the picture column (新图片) the 36th, the id (数字ID) the 45th.
std::string Row4(const std::string& pictures, const std::string& id) {
  // Row4(p, "7") gives 35 commas, p in quotes, nine commas, 7 and a last comma: 45 commas for 46
  // fields, 44 of them empty.
  std::string text;
  for (int column = 1; column <= 46; ++column) {
    if (column > 1) text += ',';
    if (column == 36) text += "\"" + pictures + "\"";
    if (column == 45) text += id;
  }
  return text + "\r\n";
}

// Qt's paste entry of an edit box's own menu, in English or Chinese ("粘贴(&P)\tCtrl+V").
QAction* PasteAction(const QMenu& menu) {
  for (QAction* action : menu.actions()) {
    // Drops the shortcut after the tab and the mnemonic mark, so "&Paste\tCtrl+V" is compared as
    // "Paste".
    const QString text = action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    if (text.startsWith(QLatin1String("Paste")) || text.startsWith(QStringLiteral("粘贴"))) return action;
  }
  return nullptr;
}

void WritePicture(const fs::path& file) {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The format is named because Qt cannot derive it from the .tbi suffix. A failing QVERIFY
  // returns from this helper alone; the calling slot goes on, with the failure recorded.
  QVERIFY(picture.save(QString::fromStdString(file.string()), "JPG"));
}

}  // namespace

// The first test installs Qt's Chinese texts for its own duration. The second writes a package
// file and its picture folder from a table row, runs the check on them and compares the findings,
// their order and the summary.
class WindowLanguageTest : public QObject {
  Q_OBJECT
 private slots:
  void qtTextsAreChinese() {
    QTranslator* translator = InstallQtTranslations(*QCoreApplication::instance());
    QVERIFY2(translator != nullptr, "qtbase_zh_CN not found: scripts/install-deps.sh installs qt6-translations-l10n");
    // The widgets are created after the translator is installed, since Qt looks up these texts
    // when it builds the menu and the buttons.
    QLineEdit edit;
    // The caller owns this menu; declared after the edit box, it is destroyed before it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QAction* paste = PasteAction(*menu);
    QVERIFY(paste != nullptr);
    QVERIFY2(paste->text().startsWith(QStringLiteral("粘贴")), qPrintable(paste->text()));
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QVERIFY2(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")),
             qPrintable(box.button(QMessageBox::Yes)->text()));
    // Without a class name on the command line other test classes run in this same process, so the
    // translator must not stay installed.
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }

  void packageCheckFindingsAreChinese_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("pictures");  // the picture folder's .tbi files, by their letter
    const std::string a(32, 'a'), b(32, 'b'), c(32, 'c');
    // The two-argument arg() below fills both places in one pass, so the "%1" inside this value
    // survives as a placeholder for the test to fill. Chained arg() calls would put the picture
    // name there.
    const QString folder = QStringLiteral("%1/p");  // %1: the test's folder
    const std::string five(package::header5);
    QTest::newRow("faulty rows")
        << "p.csv"
        << QByteArray::fromStdString(std::string(package::header4) +
                                     Row4(a + ":0:0:|;" + b + ":1:0:1627207:28320|;", "7") + Row4("", "7") + "x,y\r\n" +
                                     Row4("junk", "8"))
        << QStringList{QStringLiteral("第2行，第36列（新图片）：图片文件夹 %1 中没有%2.tbi")
                           .arg(folder, QString::fromStdString(b)),
                       QStringLiteral("第3行，第45列（数字ID）：宝贝ID 7 在第2行已经出现"),
                       QStringLiteral("第4行，第3列（店铺类目）：有2个字段，淘宝助理4.X格式应有46个"),
                       QStringLiteral("第5行，第36列（新图片）：“junk”不是图片条目（应为32位名称、“:”、类别和“|;”）"),
                       QStringLiteral("图片文件夹：p/%1.tbi 没有被任何一行引用").arg(QString::fromStdString(c))}
        << QStringLiteral("发现5个问题") << "ac";
    // Note that h is made of the letter f, matching the "f" in the picture letters below. The
    // picture for a is a real one, so of the three entries two are reported.
    const std::string e(32, 'e'), h(32, 'f');
    QTest::newRow("failed pictures")
        << "p.csv"
        << QByteArray::fromStdString(std::string(package::header4) +
                                     Row4(a + ":0:0:|;" + e + ":0:1:|;" + h + ":0:2:|;", "9"))
        << QStringList{QStringLiteral("第2行，第36列（新图片）：%1.tbi 是空文件：这张图片没有下载成功")
                           .arg(QString::fromStdString(e)),
                       QStringLiteral("第2行，第36列（新图片）：%1.tbi 不是图片文件（可能是出错的网页）")
                           .arg(QString::fromStdString(h))}
        << QStringLiteral("发现2个问题") << "aef";
    // The file is still written, with no bytes in it, which differs from the "unreadable" case,
    // where there is no file.
    QTest::newRow("empty") << "p.csv" << QByteArray() << QStringList{QStringLiteral("第1行：文件是空的，没有表头")}
                           << QStringLiteral("发现1个问题") << "";
    QTest::newRow("header cut short") << "p.csv" << QByteArray::fromStdString(five.substr(0, five.find("\r\n") + 2))
                                      << QStringList{QStringLiteral(
                                             "第2行：表头不完整：文件在表头第1行后结束，淘宝助理5.X格式的表头有3行")}
                                      << QStringLiteral("发现1个问题") << "";
    // Cutting two characters removes just the closing line end. The 46 header fields are whole, so
    // the fault is placed at the last of them.
    QTest::newRow("no line end")
        << "p.csv" << QByteArray::fromStdString(std::string(package::header4.substr(0, package::header4.size() - 2)))
        << QStringList{QStringLiteral("第1行，第46列：最后一行没有以回车换行结束：文件可能不完整")}
        << QStringLiteral("发现1个问题") << "";
    QTest::newRow("clean") << "p.csv"
                           << QByteArray::fromStdString(std::string(package::header4) + Row4(a + ":0:0:|;", "9"))
                           << QStringList{} << QStringLiteral("没有发现问题（淘宝助理4.X格式，1个宝贝行，1张图片）")
                           << "a";
    // The test writes no file under this name. The result has no findings, yet it must not count
    // as clean.
    QTest::newRow("unreadable") << "missing.csv" << QByteArray() << QStringList{}
                                << QStringLiteral("无法读取数据包文件 %1/missing.csv") << "";
  }

  void packageCheckFindingsAreChinese() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, faults);
    QFETCH(QString, summary);
    QFETCH(QString, pictures);
    TestHome home;
    const fs::path root = home.Path();
    const fs::path file = root / name.toStdString();
    if (name == QLatin1String("p.csv")) std::ofstream(file, std::ios::binary) << bytes.toStdString();
    fs::create_directories(root / "p");
    // 'e' stands for a picture that came back empty, 'f' for an error page saved as a picture.
    for (QChar letter : pictures) {
      // Repeating the letter 32 times gives the same name the table's rows use, so "a" becomes the
      // file for picture a.
      const fs::path tbi = root / "p" / (std::string(32, letter.toLatin1()) + ".tbi");
      if (letter == QLatin1Char('e')) {
        // Opening the stream creates the file, and the temporary closes it at once with no
        // content.
        std::ofstream(tbi, std::ios::binary);
      } else if (letter == QLatin1Char('f')) {
        std::ofstream(tbi, std::ios::binary) << "<html><body>404 Not Found</body></html>";
      } else {
        WritePicture(tbi);
      }
    }
    const QString rootText = PathText(root);
    for (QString& fault : faults) {
      // The temporary folder is not known when the table is built, so it is filled in here. The
      // check skips texts without a placeholder, for which arg() would print a warning.
      if (fault.contains(QLatin1String("%1"))) fault = fault.arg(rootText);
    }
    if (summary.contains(QLatin1String("%1"))) summary = summary.arg(rootText);

    const PackageCheckView view = PackageCheckViewOf(platform::Utf8FromPath(file));
    // On failure this prints the whole list that was found, one finding per line.
    QVERIFY2(view.faults == faults, qPrintable(view.faults.join(QLatin1Char('\n'))));
    QCOMPARE(view.summary, summary);
    // An empty list of findings is not enough: for missing.csv there are none either, but nothing
    // was checked.
    QCOMPARE(view.clean, faults.isEmpty() && name == QLatin1String("p.csv"));
  }
};

PELGRANE_UI_TEST(WindowLanguageTest);

}  // namespace pelgrane::ui::testing

#include "window_language_test.moc"
