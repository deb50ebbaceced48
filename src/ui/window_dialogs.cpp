/*
 * Fills a table of functions with Qt dialogs and desktop calls, so a caller asks a question and
 * gets a plain value back. Each dialog lives on the stack of its function: exec() blocks until the
 * user answers, and the result is read before the dialog is destroyed. A cancelled file choice
 * comes back as an empty string. Notices and paths from the core are converted to QString here, on
 * their way into a message box.
 */
#include "ui/window_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

#include "ui/block_notice_window.h"
#include "ui/exit_confirm_window.h"
#include "ui/page_range_window.h"
#include "ui/qt_text.h"

namespace pelgrane::ui {
namespace {

const QString kListFilter = QStringLiteral("宝贝列表文件(*.txt)");
const QString kPackageFilter = QStringLiteral("逗号分隔符文件(*.csv)");

// Shared by the list export and the package choice, which differ in filter and suffix. Only a name
// is chosen here, nothing is written. AnyFile lets the user name a file that does not exist yet,
// and a name typed without an extension gets the suffix: items becomes items.txt.
QString SaveFileName(QWidget* parent, const QString& filter, const QString& suffix) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(suffix);
  // Overwriting is what the command does; the file is replaced whole.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

// openLoginBrowser stays unset here, so a caller has to test it first; calling an empty
// std::function throws std::bad_function_call.
WindowDialogs StandardDialogs() {
  WindowDialogs dialogs;
  dialogs.openListFile = [](QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(kListFilter);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The return type of this lambda is deduced, so the empty case has to be spelled QString(); a
    // bare {} would not compile.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };
  dialogs.saveListFile = [](QWidget* parent) { return SaveFileName(parent, kListFilter, QStringLiteral("txt")); };
  dialogs.choosePackageFile = [](QWidget* parent) {
    return SaveFileName(parent, kPackageFilter, QStringLiteral("csv"));
  };
  dialogs.showNotice = [](QWidget* parent, const app::Notice& notice) {
    QMessageBox box(QMessageBox::NoIcon, FromGbk(notice.title), FromGbkLines(notice.text), QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
  };
  dialogs.askPageRange = [](QWidget* parent, int totalPages) -> std::optional<collect::PageRange> {
    PageRangeWindow window(totalPages, parent);
    // The result of exec() is not looked at; the optional from Range() carries the outcome.
    window.exec();
    return window.Range();
  };
  dialogs.askListingBlock = [](QWidget* parent, const QString& host) {
    BlockNoticeWindow window(parent);
    window.SetListingHost(host);
    // Stays GiveUp unless one of the two signals arrives during exec(). The lambdas may hold a
    // reference to this local because exec() returns before it goes out of scope.
    ListingBlockAnswer answer = ListingBlockAnswer::GiveUp;
    QObject::connect(&window, &BlockNoticeWindow::loginChosen, [&answer] { answer = ListingBlockAnswer::Login; });
    QObject::connect(&window, &BlockNoticeWindow::resumeChosen, [&answer] { answer = ListingBlockAnswer::Resume; });
    window.exec();
    return answer;
  };
  dialogs.askStop = [](QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("是否将已完成的宝贝生成数据包！"),
                    QStringLiteral("点< 是 >---中止并将已完成的宝贝生成数据包！\n\n点< 否 >---直接中止！\n\n"
                                   "点<取消>---不中止返回继续处理！"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    switch (box.exec()) {
      case QMessageBox::Yes:
        return engine::StopAnswer::Yes;
      case QMessageBox::No:
        return engine::StopAnswer::No;
      // Escape and the window's close button end up here too, since Qt treats them as the Cancel
      // button, and the run goes on.
      default:
        return engine::StopAnswer::Cancel;
    }
  };
  dialogs.askJournal = [](QWidget* parent, const engine::JournalFound& found) {
    // A journal that matches the job can be continued, so No means starting afresh. One that does
    // not match can only be deleted or left alone, so in the second box it is Yes that gives
    // Discard, and No gives Refuse.
    if (found.matches) {
      QMessageBox box(QMessageBox::Question, QStringLiteral("继续上次未完成的任务？"),
                      QStringLiteral("继续上次未完成的任务？\n\n上次已完成 %1 个宝贝。\n\n"
                                     "点< 是 >---只下载其余的宝贝！\n\n点< 否 >---全部重新下载！")
                          .arg(found.finishedItems),
                      QMessageBox::Yes | QMessageBox::No, parent);
      box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
      box.button(QMessageBox::No)->setText(QStringLiteral("否"));
      return box.exec() == QMessageBox::Yes ? engine::JournalAnswer::Continue : engine::JournalAnswer::Discard;
    }
    QString why;
    switch (found.difference) {
      case engine::JournalDifference::JobList:
        why = QStringLiteral("它的宝贝列表和现在的不同");
        break;
      case engine::JournalDifference::RowSettings:
        why = QStringLiteral(
            "它是用另一种配置生成的（数据包版本或销售属性、图片选项不同），"
            "改回当时的配置后可以继续");
        break;
      case engine::JournalDifference::PictureFolder:
        why = QStringLiteral("它是为另一个位置的数据包写的（数据包文件夹被移动过）：\n%1\n移回原处后可以继续")
                  .arg(FromPath(found.recordedPictureFolder));
        break;
      default:
        why = QStringLiteral("它已损坏，或是旧版本写的");
        break;
    }
    // The two-argument arg() fills both places in one pass, so a %1 or %2 inside a path is left as
    // it stands. Chained calls could substitute into the path.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("上次未完成的任务"),
                    QStringLiteral("这个数据包有一份上次未完成的任务记录：\n%1\n\n但%2。\n\n"
                                   "点< 是 >---删除这份记录，全部重新下载！\n\n点< 否 >---不开始！")
                        .arg(FromPath(found.journalPath), why),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    return box.exec() == QMessageBox::Yes ? engine::JournalAnswer::Discard : engine::JournalAnswer::Refuse;
  };
  dialogs.confirmExit = [](QWidget* parent) {
    ExitConfirmWindow window(parent);
    return window.exec() == QDialog::Accepted;
  };
  dialogs.showPackageCheck = [](QWidget* parent, const PackageCheckView& view) {
    QMessageBox box(view.clean ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("检查数据包"),
                    view.packageFile + QStringLiteral("\n\n") + view.summary, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    // The first faults in the box itself, every one of them under "Show Details…".
    constexpr int kShown = 8;
    if (!view.faults.isEmpty()) {
      // With 10 faults the box lists 8 and then an ellipsis; with 8 it lists them all and adds
      // none. mid() returns the whole list when it is shorter.
      QStringList shown = view.faults.mid(0, kShown);
      if (view.faults.size() > kShown) shown << QStringLiteral("…");
      box.setInformativeText(shown.join(QLatin1Char('\n')));
      box.setDetailedText(view.faults.join(QLatin1Char('\n')));
    }
    box.exec();
  };
  dialogs.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  dialogs.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return dialogs;
}

}  // namespace pelgrane::ui
