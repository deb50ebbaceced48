// The "采集" tab: the address box's hints and the multi-address window, the page-range window,
// the list view's commands, list files through the buttons, and adding items from the test world.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <set>
#include <sstream>

#include "app/operation_log.h"
#include "collect/job_list.h"
#include "collect/list_workbook.h"
#include "net/network_setup.h"
#include "platform/utf8_path.h"
#include "text/gbk_search.h"
#include "ui/collect_tab.h"
#include "ui/job_list_view.h"
#include "ui/main_window.h"
#include "ui/multi_address_window.h"
#include "ui/page_range_window.h"
#include "ui/qt_text.h"
#include "ui_test_registry.h"
#include "ui_test_support.h"
#include "world/test_world.h"

namespace pelgrane::ui::testing {
namespace {

// Binary mode keeps the bytes as they are on disk, so checks that expect "\r\n" hold on every
// platform. A file that cannot be opened gives an empty string, which then shows up as a failed
// comparison in the test.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Answers the multi-address window that the next double-click opens, then presses "确定保存".
void AnswerMultiAddressWindow(const QString& text, QString* counterSeen) {
  // Has to be called before the double-click. That click does not return while the modal window is
  // open, so only a timer fired by the window's own event loop can fill it in. The text is
  // captured by value, but counterSeen is a bare pointer and must still be valid when the timer
  // fires.
  QTimer::singleShot(0, [text, counterSeen] {
    auto* window = qobject_cast<MultiAddressWindow*>(QApplication::activeModalWidget());
    if (window == nullptr) {
      QApplication::activeModalWidget()->close();
      return;
    }
    window->Editor()->setPlainText(text);
    // Read after the text is set and before the save click, so it shows the count of the raw
    // lines, blank ones included.
    if (counterSeen != nullptr) *counterSeen = window->Counter()->text();
    QTest::mouseClick(window->SaveButton(), Qt::LeftButton);
  });
}

}  // namespace

// QtTest runs init and cleanup around each test function, and around each data row of
// pageRangeWindow too. Every test therefore starts with a new home folder, empty dialog scripts
// and a new main window, and cannot lean on what another test left behind.
class CollectTabTest : public QObject {
  Q_OBJECT
 private slots:
  // The home and the scripted dialogs come first because the window is built from both. If a check
  // fails here, QtTest skips the test function, so the tests can use window_ without testing it
  // for null.
  void init() {
    home_ = std::make_unique<TestHome>();
    dialogs_ = std::make_unique<ScriptedDialogs>();
    window_ = MakeWindow(*home_, dialogs_->Dialogs());
    QVERIFY(window_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  // The reverse of init: the window goes first, while the home and the dialogs it was given still
  // exist.
  void cleanup() {
    window_.reset();
    dialogs_.reset();
    home_.reset();
  }

  // Follows one box through its states: hint, empty, typed text, another mode's hint, and the
  // marker for several addresses. The steps build on each other, so their order matters.
  void addressBoxHints() {
    auto* box = window_->findChild<QLineEdit*>(QStringLiteral("addressBox"));
    const QString singleHint = QStringLiteral("请粘贴宝贝地址，双击可粘贴多个宝贝地址！");
    QCOMPARE(box->text(), singleHint);
    // A press removes the hint; leaving the empty box brings it back.
    QTest::mousePress(box, Qt::LeftButton);
    QCOMPARE(box->text(), QString());
    QTest::mouseRelease(box, Qt::LeftButton);
    // The event is sent straight to the box, so this step does not depend on the desktop really
    // moving the focus. The Tab reason counts as leaving the box, unlike the popup reason in the
    // context menu test.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &focusOut);
    QCOMPARE(box->text(), singleHint);

    // A new mode shows its hint; choosing the same mode again leaves typed text alone.
    window_->HeaderCommand(2);
    QCOMPARE(box->text(), QStringLiteral("请粘贴列表地址"));
    QTest::mousePress(box, Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("http://shop.test/category-1.htm"));
    window_->HeaderCommand(2);
    QCOMPARE(box->text(), QStringLiteral("http://shop.test/category-1.htm"));
    // Going to a different mode replaces the typed category address with the new hint. Only
    // choosing the current mode again keeps typed text.
    window_->HeaderCommand(3);
    QCOMPARE(box->text(), QStringLiteral("请粘贴店铺地址"));
    window_->HeaderCommand(1);
    QCOMPARE(box->text(), singleHint);

    // Three lines through the multi-address window; empty and blank lines are dropped.
    QString counter;
    // The text has five lines: three addresses, one empty line and one of spaces. The counter says
    // 5 because it counts what was entered. Saving keeps 3 addresses, joined by "\r\n" with none
    // after the last.
    AnswerMultiAddressWindow(QStringLiteral("http://a.test/1\n\nhttp://a.test/2\n   \nhttp://a.test/3"), &counter);
    QTest::mouseDClick(box, Qt::LeftButton);
    QCOMPARE(counter, QStringLiteral("当前共：[5]行"));
    QCOMPARE(box->text(), QStringLiteral("已粘贴多行地址"));
    // The box shows only the marker; the addresses themselves are kept beside it in the box's
    // state, and must be read from there rather than from the visible text.
    QCOMPARE(Q(window_->Collect()->Box().PastedAddresses()),
             QStringLiteral("http://a.test/1\r\nhttp://a.test/2\r\nhttp://a.test/3"));
    // The marker survives a press and comes back with the single-item mode.
    QTest::mousePress(box, Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("已粘贴多行地址"));
    // A trip through list mode and back shows that the pasted addresses belong to the single-item
    // mode and are not lost when another mode shows its own hint.
    window_->HeaderCommand(2);
    window_->HeaderCommand(1);
    QCOMPARE(box->text(), QStringLiteral("已粘贴多行地址"));
  }

  // Right-click → 粘贴 in the emptied box: opening the context menu takes the focus with
  // Qt::PopupFocusReason, which is not leaving the box, so no hint is put in front of the paste.
  void contextMenuPasteKeepsTheHintAway() {
    auto* box = window_->findChild<QLineEdit*>(QStringLiteral("addressBox"));
    // Qt gives keyboard focus only to widgets in the active window, so without this the hasFocus
    // check further down could not succeed.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const QString address = QStringLiteral("https://item.test/item.htm?id=7");
    // The clipboard is filled before the menu opens, because a line edit offers its paste entry as
    // enabled only when there is something to paste.
    QGuiApplication::clipboard()->setText(address);
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->text(), QString());
    QTRY_VERIFY(box->hasFocus());

    // The box's own menu, as the right button opens it; then its paste entry.
    QContextMenuEvent event(QContextMenuEvent::Mouse, box->rect().center(), box->mapToGlobal(box->rect().center()));
    QApplication::sendEvent(box, &event);
    // The menu opens without blocking, so sendEvent returns while it is still up and the test can
    // look it up as the active popup.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
      // An entry's text can hold a shortcut after a tab and an ampersand for the access key:
      // "&Paste\tCtrl+V" becomes "Paste". Both the English and the Chinese wording are accepted,
      // since the label depends on the loaded translation, and a prefix match lets "粘贴(P)"
      // through.
      const QString text = action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
      if (text.startsWith(QLatin1String("Paste")) || text.startsWith(QStringLiteral("粘贴"))) paste = action;
    }
    QVERIFY(paste != nullptr && paste->isEnabled());
    paste->trigger();
    // Triggering the action from code does not close the popup as a real click would, so it is
    // closed by hand before the results are read.
    menu->close();
    QCOMPARE(box->text(), address);
    // The widget and the state behind it must agree; a paste that reached only the visible text
    // would pass the check above and fail here.
    QCOMPARE(Q(window_->Collect()->Box().Text()), address);
  }

  // Works on the window directly, without showing it: the counter is updated by the editor's
  // change signal within setPlainText, so no event loop is needed.
  void multiAddressWindowCounterAndCancel() {
    MultiAddressWindow window(G("http://a.test/1"), "item.taobao.test");
    // The address given to the constructor is already in the editor, yet the counter still shows
    // its unfilled pattern. It is first filled in when the text changes.
    QCOMPARE(window.Counter()->text(), QStringLiteral("当前共：[%d]行"));  // before the first change
    QCOMPARE(window.Editor()->toPlainText(), QStringLiteral("http://a.test/1"));
    window.Editor()->setPlainText(QString());
    // Empty text counts as 0 lines, although a Qt text document always holds at least one block.
    // Taking the block count unadjusted would show 1 here.
    QCOMPARE(window.Counter()->text(), QStringLiteral("当前共：[0]行"));
    window.Editor()->setPlainText(QStringLiteral("x\ny"));
    QCOMPARE(window.Counter()->text(), QStringLiteral("当前共：[2]行"));
    QVERIFY(window.findChild<QLabel*>() != nullptr);
  }

  // The rows are read against the 40 that pageRangeWindow passes to the constructor. They probe
  // both sides of each limit and fix which message wins when an entry breaks more than one rule.
  void pageRangeWindow_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    const QString outOfBounds = QStringLiteral("起始页或结束页输入有误！请修改！");
    const QString tooWide = QStringLiteral("超始页大于结束页或间隔大于35页！请修改！");
    // The limit is on the difference, not on the number of pages: 36 - 1 = 35 is accepted and
    // covers 36 pages, while 37 - 1 = 36 is refused below.
    QTest::newRow("1 to 36") << "1"
                             << "36" << true << QString();
    QTest::newRow("4 to 39") << "4"
                             << "39" << true << QString();
    QTest::newRow("1 to 37") << "1"
                             << "37" << false << tooWide;
    QTest::newRow("9 to 3") << "9"
                            << "3" << false << tooWide;
    // The difference is 0, so only the bounds can refuse this. With 40 passed to the window, page
    // 40 itself is already outside, and 39 is the highest page accepted in this table.
    QTest::newRow("40 to 40") << "40"
                              << "40" << false << outOfBounds;
    // Breaks both rules, since 41 - 1 = 40 is also too wide. Expecting the bounds message fixes
    // the order of the checks: bounds first, then the width.
    QTest::newRow("1 to 41") << "1"
                             << "41" << false << outOfBounds;
    QTest::newRow("not a number") << "abc"
                                  << "5" << false << outOfBounds;
    QTest::newRow("empty") << ""
                           << "" << false << outOfBounds;
  }

  void pageRangeWindow() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    // The window is created anew for each row, so the text boxes start empty and the message line
    // holds its opening text.
    PageRangeWindow window(40);
    QCOMPARE(window.windowTitle(), QStringLiteral("待列出宝贝数量太多！"));
    QCOMPARE(window.MessageLine()->text(), QStringLiteral("间隔超过35页！请修改！"));
    window.show();
    // Neither the close box nor Escape ends it.
    window.close();
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QTest::keyClicks(window.StartBox(), start);
    QTest::keyClicks(window.EndBox(), end);
    QTest::mouseClick(window.ConfirmButton(), Qt::LeftButton);
    // A refused entry leaves the window open with the reason in its message line, so the user can
    // correct it; only an accepted one ends the dialog.
    QCOMPARE(window.isVisible(), !accepted);
    QCOMPARE(window.result() == QDialog::Accepted, accepted);
    if (accepted) {
      QCOMPARE(window.Range().start, start.toInt());
      QCOMPARE(window.Range().end, end.toInt());
    } else {
      QCOMPARE(window.MessageLine()->text(), message);
    }
  }

  void deleteByTitleThroughTheView() {
    collect::JobList& jobs = window_->Jobs();
    // The four fields are title, price, address and id, in that order. The price may be empty.
    jobs.AppendRow({G("连衣裙"), "", "http://a.test/1", "1"});
    jobs.AppendRow({G("衬衫"), "", "http://a.test/2", "2"});
    jobs.AppendRow({G("连衣裙"), "", "http://a.test/3", "3"});
    JobListView* view = window_->Collect()->ListView();
    // The view does not follow the list at once but catches up when the event loop runs, hence the
    // waiting form of the comparison here and after each change below.
    QTRY_COMPARE(view->model()->rowCount(), 3);
    QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("rowCount"))->text(), QStringLiteral("3"));
    // The lower of the two same titles is selected; the upper one goes.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
    // The click changes the selection in the view first. The delete button works from the list's
    // own selection, so the test waits until it has arrived there.
    QTRY_COMPARE(jobs.SelectedRows(), std::vector<std::size_t>{2});
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("deleteRows")), Qt::LeftButton);
    // Deletion goes by title: row 2 supplies "连衣裙", and the first row with that title is row 0.
    // Ids 1, 2, 3 become 2, 3, so the row that was selected is still there.
    QCOMPARE(jobs.RowCount(), 2u);
    QCOMPARE(jobs.Cell(0, collect::JobColumn::Id), std::string("2"));
    QCOMPARE(jobs.Cell(1, collect::JobColumn::Id), std::string("3"));
    QTRY_COMPARE(view->model()->rowCount(), 2);
    QCOMPARE(view->model()->index(1, 3).data().toString(), QStringLiteral("3"));
    QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("rowCount"))->text(), QStringLiteral("2"));
    // A screen reader hears the count, not only its caption.
    QAccessibleInterface* count =
        QAccessible::queryAccessibleInterface(window_->findChild<QLabel*>(QStringLiteral("rowCount")));
    QVERIFY(count != nullptr);
    QCOMPARE(count->text(QAccessible::Name), QStringLiteral("宝贝数：2"));
    // Rows the engine selects show as selected in the view.
    jobs.SelectRow(0);
    QTRY_VERIFY(view->selectionModel()->isRowSelected(0, {}));
  }

  void burstOfListChangesShowsAsTheListHasIt() {
    collect::JobList& jobs = window_->Jobs();
    JobListView* view = window_->Collect()->ListView();
    // All of this reaches the window in one turn of its event loop, as a run's changes do:
    // selections out of order, a deselection, removals from the bottom and at one index,
    // an append and selections after the removals.
    for (int id = 0; id < 12; ++id)
      jobs.AppendRow({G("宝贝") + std::to_string(id), "", "http://a.test/" + std::to_string(id), std::to_string(id)});
    // Rows and ids are still equal here. Once row 7 is deselected on the next line, ids 0, 1, 2,
    // 3, 5, 8 and 10 are selected. Row 11 then becomes current, which does not select it.
    for (std::size_t row : {5, 1, 2, 3, 7, 8, 10, 0}) jobs.SelectRow(row);
    jobs.SetSelected(7, false);
    jobs.SetCurrentRow(11);
    // The three indexes all refer to the rows before the call, so ids 2, 3 and 4 go, and 0, 1, 5,
    // 6, 7, 8, 9, 10, 11 remain.
    jobs.DeleteRows({2, 3, 4});
    // Removing index 3 twice takes id 6 and then id 7, which has moved up into its place. That
    // leaves 0, 1, 5, 8, 9, 10, 11.
    jobs.DeleteRow(3);
    jobs.DeleteRow(3);
    // The new row lands at index 7, and AppendRow returns that index for the selection. Row 4,
    // selected next, is id 9 by now.
    jobs.SelectRow(jobs.AppendRow({G("宝贝12"), "", "http://a.test/12", "12"}));
    jobs.SelectRow(4);
    // No event loop has run since the first append, so the view must still be empty. This proves
    // that the changes really arrive together in the wait below.
    QCOMPARE(view->model()->rowCount(), 0);
    QTRY_COMPARE(view->model()->rowCount(), 8);

    QStringList ids;
    QStringList titles;
    std::vector<std::size_t> selected;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      ids << view->model()->index(row, 3).data().toString();
      titles << view->model()->index(row, 0).data().toString();
      if (view->selectionModel()->isRowSelected(row, {})) selected.push_back(static_cast<std::size_t>(row));
    }
    QCOMPARE(ids, (QStringList{"0", "1", "5", "8", "9", "10", "11", "12"}));
    QCOMPARE(titles.back(), QStringLiteral("宝贝12"));
    // Selection and current row travel with their items through the removals: every row but 6 is
    // selected. Row 6 is id 11, which was only made current.
    QCOMPARE(selected, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 7}));
    QCOMPARE(jobs.SelectedRows(), selected);
    QCOMPARE(view->selectionModel()->currentIndex().row(), 6);
    QCOMPARE(jobs.CurrentRow(), std::optional<std::size_t>(6));
    QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("rowCount"))->text(), QStringLiteral("8"));
    // One range per run of selected rows: the selection model compares all its ranges on every
    // change, which made a long run stall the window when it kept one range per row.
    QCOMPARE(view->selectionModel()->selection().size(), 2);
  }

  // One round trip: export, clear, import, compare. Answers are queued before the click that needs
  // them, because the dialog is asked for during the click.
  void importAndExportThroughTheButtons() {
    collect::JobList& jobs = window_->Jobs();
    auto* exportButton = window_->findChild<QPushButton*>(QStringLiteral("exportList"));
    auto* importButton = window_->findChild<QPushButton*>(QStringLiteral("importList"));
    // An empty list asks for no file.
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QCOMPARE(dialogs_->saveListAsked, 0);

    jobs.AppendRow({G("连衣裙"), "9.90", "http://a.test/1", "101"});
    jobs.AppendRow({G("衬衫"), "", "http://a.test/2", "102"});
    const std::filesystem::path file = home_->Path() / "列表.txt";
    dialogs_->saveListAnswers << PathText(file);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QCOMPARE(dialogs_->saveListAsked, 1);
    // The file's field order is title, id, price, address, which differs from AppendRow's. An
    // empty price keeps its place, so "102" is followed by four bars. Each line ends in "\r\n",
    // the last one too.
    QCOMPARE(ReadBytes(file), G("连衣裙||101||9.90||http://a.test/1\r\n衬衫||102||||http://a.test/2\r\n"));
    QCOMPARE(dialogs_->notices.size(), 1u);
    QCOMPARE(Q(dialogs_->notices.back().text), QStringLiteral("宝贝列表已经成功导出！"));

    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("clearList")), Qt::LeftButton);
    QCOMPARE(jobs.RowCount(), 0u);
    QTRY_COMPARE(window_->findChild<QLabel*>(QStringLiteral("rowCount"))->text(), QStringLiteral("0"));

    // Cancelling the open dialog changes nothing; answering it brings the rows back.
    QTest::mouseClick(importButton, Qt::LeftButton);
    // No answer is queued for the open dialog, which stands for the user cancelling. The count
    // stays at the one notice from the export.
    QCOMPARE(dialogs_->notices.size(), 1u);
    dialogs_->openListAnswers << PathText(file);
    QTest::mouseClick(importButton, Qt::LeftButton);
    QCOMPARE(jobs.RowCount(), 2u);
    // The price comes back as the text "9.90"; a detour through a number could drop the final
    // zero.
    QCOMPARE(jobs.Row(0)->price, std::string("9.90"));
    QCOMPARE(jobs.Row(1)->title, G("衬衫"));
    QCOMPARE(Q(dialogs_->notices.back().title), QStringLiteral("温馨提示："));
    QCOMPARE(Q(dialogs_->notices.back().text), QStringLiteral("已经成功导入宝贝列表！"));
    QTRY_COMPARE(window_->Collect()->ListView()->model()->rowCount(), 2);
    QCOMPARE(window_->Collect()->ListView()->model()->index(0, 0).data().toString(), QStringLiteral("连衣裙"));
  }

  void popUpMenuCommands() {
    collect::JobList& jobs = window_->Jobs();
    jobs.AppendRow({G("连衣裙"), "9.90", "https://item.test/item.htm?id=1", "1"});
    // This row holds a local file address instead of a web address, for the check that such links
    // are not opened.
    jobs.AppendRow({G("衬衫"), "", "file:///etc/passwd", "2"});
    JobListView* view = window_->Collect()->ListView();
    QTRY_COMPARE(view->model()->rowCount(), 2);
    QMenu* menu = window_->Collect()->ListMenu();
    QStringList entries;
    for (QAction* action : menu->actions()) entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries,
             (QStringList{QStringLiteral("导出宝贝列表"), QStringLiteral("用IE打开宝贝链接"),
                          QStringLiteral("用EXCEL打开宝贝列表"), QStringLiteral("-"), QStringLiteral("复制宝贝地址"),
                          QStringLiteral("复制宝贝名称"), QStringLiteral("删除选中宝贝"), QStringLiteral("-")}));
    // Finds an entry by its exact text, so the tests do not depend on menu positions. The entry
    // list compared above already guarantees that the texts used below exist.
    auto action = [menu](const QString& text) {
      for (QAction* a : menu->actions())
        if (a->text() == text) return a;
      return static_cast<QAction*>(nullptr);
    };

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    // The menu commands act on the current row of the list, so the click has to get through from
    // the view before anything is triggered.
    QTRY_COMPARE(jobs.CurrentRow(), std::optional<std::size_t>(0));
    action(QStringLiteral("复制宝贝名称"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("连衣裙"));
    action(QStringLiteral("复制宝贝地址"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://item.test/item.htm?id=1"));
    action(QStringLiteral("用IE打开宝贝链接"))->trigger();
    QCOMPARE(dialogs_->openedUrls.size(), 1u);
    QCOMPARE(dialogs_->openedUrls.back(), QUrl(QStringLiteral("https://item.test/item.htm?id=1")));

    // Only web addresses are opened.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    QTRY_COMPARE(jobs.CurrentRow(), std::optional<std::size_t>(1));
    action(QStringLiteral("用IE打开宝贝链接"))->trigger();
    // Still one opened address: the command ran on the file row and passed nothing on.
    QCOMPARE(dialogs_->openedUrls.size(), 1u);

    // The spreadsheet view writes temp.xlsx in the program folder and opens that file.
    action(QStringLiteral("用EXCEL打开宝贝列表"))->trigger();
    const std::filesystem::path workbook = collect::ListWorkbookPath(home_->Path());
    QVERIFY(std::filesystem::file_size(workbook) > 0);
    QCOMPARE(dialogs_->openedUrls.size(), 2u);
    // The workbook goes through the same opening hook as web links, but as a local file URL. The
    // total of 2 confirms that the refused row added nothing in between.
    QCOMPARE(dialogs_->openedUrls.back(), QUrl::fromLocalFile(PathText(workbook)));
  }

  void changeSavePath() {
    auto* box = window_->findChild<QLineEdit*>(QStringLiteral("savePath"));
    QCOMPARE(box->text(), QStringLiteral("点‘更改’可设置数据包保存位置，如不设置，默认保存在桌面！"));
    // The chosen name has no extension. The box then shows it with ".csv" added, while the saved
    // path holds the folder, with a closing slash, and the bare name "pkg" separately.
    const std::string chosen = platform::Utf8FromPath(home_->Path() / "out" / "pkg");
    dialogs_->packageFileAnswers << FromPath(chosen);
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("changeSavePath")), Qt::LeftButton);
    QCOMPARE(box->text(), FromPath(chosen + ".csv"));
    const engine::SavePathBox path = window_->Collect()->SavePath();
    QVERIFY(!path.showsHint);
    QCOMPARE(path.packageBaseName, std::string("pkg"));
    QCOMPARE(path.packageFolder, platform::Utf8FromPath(home_->Path() / "out") + "/");
    // A file name that is only an extension is refused and empties the box.
    dialogs_->packageFileAnswers << PathText(home_->Path() / ".csv");
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("changeSavePath")), Qt::LeftButton);
    QCOMPARE(box->text(), QString());
    QCOMPARE(Q(dialogs_->notices.back().text), QStringLiteral("请检查文件名是否正确！"));
  }

 private:
  // Members are destroyed in reverse order, so even without cleanup the window would go before the
  // dialogs and the home it was built from.
  std::unique_ptr<TestHome> home_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<MainWindow> window_;
};

// Items from the loopback test world: the window keeps running while each page is requested.
class CollectWorldTest : public QObject {
  Q_OBJECT
 private slots:
  void addsItemsWhileTheWindowStaysResponsive() {
    world::TestWorld world(PELGRANE_FIXTURES);
    // The delay makes the wait for the pages long enough to tell a live window from a frozen one.
    world.SetLatency(std::chrono::milliseconds(700));
    TestHome home(world.HttpHost(), world.CaFile());
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QString base =
        QStringLiteral("http://%1/collect/item/item.htm?id=").arg(QString::fromStdString(world.HttpHost()));
    // Scheduled before the double-click, which opens the modal window and returns only once it is
    // closed. No counter is wanted here, so the pointer is null.
    AnswerMultiAddressWindow(base + "101\n" + base + "102\n" + base + "103", nullptr);
    QTest::mouseDClick(window->findChild<QLineEdit*>(QStringLiteral("addressBox")), Qt::LeftButton);
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("addressBox"))->text(), QStringLiteral("已粘贴多行地址"));

    // A timer of the window thread keeps firing while "添加到列表" waits for the pages.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    // The click comes back only when the adding is finished, so the ticks counted up to here fell
    // within the requests and the rows can be checked without waiting.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("addToList")), Qt::LeftButton);
    timer.stop();
    // At 20 ms per tick, a single 700 ms wait has room for about 35. Ten leaves slack for a busy
    // machine, while a blocked event loop would give next to none.
    QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("ticks during the requests: %1").arg(ticks)));

    collect::JobList& jobs = window->Jobs();
    QCOMPARE(jobs.RowCount(), 3u);
    QCOMPARE(jobs.Cell(0, collect::JobColumn::Id), std::string("101"));
    // The third row holds the third address: rows keep the order in which the addresses were
    // pasted.
    QCOMPARE(jobs.Cell(2, collect::JobColumn::Address), (base + "103").toStdString());
    QVERIFY(!jobs.Cell(0, collect::JobColumn::Title).empty());
    QTRY_COMPARE(window->Collect()->ListView()->model()->rowCount(), 3);
    QTRY_COMPARE(window->findChild<QLabel*>(QStringLiteral("rowCount"))->text(), QStringLiteral("3"));
    const std::string done = G("  宝贝列表完成 【共提取了：  3  个宝贝】\r\n");
    QVERIFY(window->Log().Text().find(done) != std::string::npos);
    // The log text is complete right after the click, but the widget that shows it catches up
    // later, so only this check waits.
    QTRY_VERIFY(window->findChild<QPlainTextEdit*>(QStringLiteral("operationLog"))
                    ->toPlainText()
                    .contains(QStringLiteral("宝贝列表完成 【共提取了：  3  个宝贝】")));
  }

  // A shop result page met with a slide verification: the notice asks, and the page is read
  // again after "继续" or a login, or the listing ends saying it is incomplete.
  void aTurnedAwayResultPageIsReadAgainOrTheListingGivenUp() {
    // One way of answering the block notice, with the number of rows the list must end up with and
    // how often the login browser may open.
    struct Case {
      const char* label;
      ListingBlockAnswer answer;
      std::size_t rows;
      int loginsOpened;
    };
    // The shop has 3 pages with 2 items each. Reading on after the block gives all 6 rows; giving
    // up at page 2 leaves the 2 from page 1.
    const Case cases[] = {
        {"继续", ListingBlockAnswer::Resume, 6, 0},
        {"登录", ListingBlockAnswer::Login, 6, 1},
        {"closed", ListingBlockAnswer::GiveUp, 2, 0},
    };
    for (const Case& c : cases) {
      // World, home and window are made anew for each case, because the block is lifted in some
      // cases and stays in force in the last.
      world::TestWorld world(PELGRANE_FIXTURES);
      const std::string shop = world.HttpsHost();
      const std::string page = ReadBytes(std::filesystem::path(PELGRANE_FIXTURES) / "collect/shop/paged.html");
      world.Route("GET", "/" + shop + "/search.htm",
                  [page](const httplib::Request& request, httplib::Response& response) {
                    // A request without a page number is answered as page 1. One template serves
                    // all pages, with its number, the total of 3 pages and the count of 6 items
                    // filled in.
                    const std::string number = request.has_param("pageNum") ? request.get_param_value("pageNum") : "1";
                    std::string text = text::ReplaceText(page, "{PAGE}", number);
                    text = text::ReplaceText(text, "{TOTAL}", "3");
                    response.set_content(text::ReplaceText(text, "{COUNT}", "6"), "text/html");
                  });
      // The analysis and page 1 come through; page 2 meets the verification.
      world.ServeInterstitial({world::InterstitialKind::SlideVerification, 2, "world_login", "ok"});
      TestHome home(world.HttpHost(), world.CaFile());
      ScriptedDialogs dialogs;
      // Starts from the scripted dialogs and replaces just two of the callbacks. This has to
      // happen before MakeWindow receives them.
      WindowDialogs answers = dialogs.Dialogs();
      QStringList hosts;
      int loginsOpened = 0;
      answers.askListingBlock = [&](QWidget*, const QString& host) {
        hosts << host;
        // The block must be gone before the answer is returned. Otherwise the page read again
        // would meet it once more, and the single-host check below would fail.
        if (c.answer == ListingBlockAnswer::Resume) world.StopInterstitial();
        return c.answer;
      };
      answers.openLoginBrowser = [&](QWidget*, const std::string&) {
        ++loginsOpened;
        // In the login case it is opening the browser that lifts the block, so the page can only
        // be read again if that step really ran.
        world.StopInterstitial();
      };
      std::unique_ptr<MainWindow> window = MakeWindow(home, answers);
      QVERIFY(window);
      // The shop's result pages come over HTTPS from the world.
      QVERIFY(net::SetExtraCaFile(world.CaFile()));
      // The guard runs at the end of each pass and also when a failed check returns early, so the
      // world's certificate file does not stay set past its world.
      const auto trusted = qScopeGuard([] { net::SetExtraCaFile(""); });
      window->Collect()->SetCollectMode(collect::CollectMode::Shop, QStringLiteral("店铺地址："));
      auto* box = window->findChild<QLineEdit*>(QStringLiteral("addressBox"));
      box->setText(QString::fromStdString("https://" + shop + "/index.htm"));
      QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("addToList")), Qt::LeftButton);

      // Exactly one question, and for the shop's own host. The log goes into the failure message
      // because the loop's cases cannot be told apart otherwise.
      QVERIFY2(hosts == QStringList{QString::fromStdString(shop)},
               qPrintable(QString::fromUtf8(c.label) + QStringLiteral(": ") + Q(window->Log().Text())));
      QCOMPARE(loginsOpened, c.loginsOpened);
      std::set<std::string> ids;
      // A page read twice could add its items twice. The set of ids having the same size as the
      // list rules that out.
      for (const collect::JobRow& row : window->Jobs().Rows()) ids.insert(row.id);
      QCOMPARE(window->Jobs().RowCount(), c.rows);
      QCOMPARE(ids.size(), c.rows);  // each item once
      const std::string log = window->Log().Text();
      QVERIFY(log.find(G("访问受限：网站 ") + shop + G(" 要求滑块验证")) != std::string::npos);
      // Checked in both directions: the warning that the list is incomplete must appear after
      // giving up and must be absent when all 6 rows were read.
      QCOMPARE(log.find(G("从第 2 页起没有读取，列表不完整！")) != std::string::npos, c.rows < 6);
    }
  }

  // "生成数据包" runs the engine over the list and the window returns to idle at the end. The
  // item services are not configured here, so every item fails; the run still ends properly.
  void generationRunsAndEnds() {
    TestHome home;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->Jobs().AppendRow({G("连衣裙"), "", "http://a.test/1", "101"});
    window->Jobs().AppendRow({G("衬衫"), "", "http://a.test/2", ""});  // no id: dropped at the start
    dialogs.packageFileAnswers << PathText(home.Path() / "pkg");
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("changeSavePath")), Qt::LeftButton);
    auto* generate = window->findChild<QPushButton*>(QStringLiteral("generate"));
    QTest::mouseClick(generate, Qt::LeftButton);
    // The opening line is logged within the click itself. The run goes on after the click returns,
    // which is why its end has to be waited for.
    QVERIFY(window->Log().Text().find(G("  准备开始采集宝贝……")) != std::string::npos);
    // The default wait of five seconds may be too short for a request that fails slowly, so this
    // one allows a minute.
    QTRY_VERIFY_WITH_TIMEOUT(!window->Engine().Running(), 60000);
    QTRY_VERIFY(generate->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("pause"))->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("stop"))->isEnabled());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("addToList"))->isEnabled());
    // One failure, not two: the row without an id left the list before the counting, and only item
    // 101 was tried.
    QVERIFY(window->Log().Text().find(G(" 下载完成！成功： 0 失败：1")) != std::string::npos);
    QVERIFY(dialogs.notices.empty());
  }

  // "停止" during a run: "取消" lets it go on; "否" ends it at once, writes nothing and keeps
  // every row. The gateway answers slowly, so the items are still in flight when asked.
  void stopEndsARunInFlight() {
    world::TestWorld world(PELGRANE_FIXTURES);
    // Far longer than the five seconds a QTRY check waits by default. When the run is seen to end
    // after "否", it cannot have waited for the gateway's answers.
    world.SetLatency(std::chrono::seconds(20));
    // The extra settings line points the item gateway at the test world, so the requests go to the
    // slow server.
    TestHome home(world.HttpHost(), world.CaFile(), "", "topGatewayHost=" + world.HttpHost() + "\n");
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = MakeWindow(home, dialogs.Dialogs());
    QVERIFY(window);
    window->Jobs().AppendRow({G("连衣裙"), "", "http://a.test/1", "101"});
    window->Jobs().AppendRow({G("衬衫"), "", "http://a.test/2", "102"});
    const std::filesystem::path package = home.Path() / "pkg.csv";
    dialogs.packageFileAnswers << PathText(package);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("changeSavePath")), Qt::LeftButton);
    auto* generate = window->findChild<QPushButton*>(QStringLiteral("generate"));
    auto* stop = window->findChild<QPushButton*>(QStringLiteral("stop"));
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_VERIFY(stop->isEnabled());
    QVERIFY(!generate->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("addToList"))->isEnabled());
    // Exporting only reads the list, so it stays available during a run, while adding rows and
    // starting a second run are blocked.
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("exportList"))->isEnabled());
    // Without this wait the stop could come before anything was sent, and the test would not cover
    // requests in flight.
    QTRY_VERIFY(!world.Requests().empty());

    // The answer is read when the stop button asks, so it is set before each click. The same run
    // is used for both answers, the harmless one first.
    dialogs.stopAnswer = engine::StopAnswer::Cancel;
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(window->Engine().Running());
    dialogs.stopAnswer = engine::StopAnswer::No;
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_VERIFY(!window->Engine().Running());
    QTRY_VERIFY(generate->isEnabled());
    QVERIFY(!stop->isEnabled());
    QCOMPARE(window->Jobs().RowCount(), 2u);
    // The package path was chosen before the run, so a file there could only come from the stopped
    // run writing its results after all.
    QVERIFY(!std::filesystem::exists(package));
  }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc output has to be included at the end,
// after their definitions; without it the test slots would not link.
PELGRANE_UI_TEST(CollectTabTest);
PELGRANE_UI_TEST(CollectWorldTest);

}  // namespace pelgrane::ui::testing

#include "collect_tab_test.moc"
