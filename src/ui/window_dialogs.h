#pragma once
// Every dialog, message box and outside opener the window uses, behind one struct of functions,
// so that tests answer them instead of a user (KeePassXC's GUI tests do the same with their
// message-box and file-dialog hooks). StandardDialogs() gives the real Qt ones.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "app/notice.h"
#include "collect/page_range.h"
#include "engine/download_engine.h"

class QWidget;

namespace pelgrane::ui {

// What "检查数据包" found in a written package: a line per fault with its row and column, then
// the summary ("没有发现问题（…）" or the number of faults): what pelgrane-cli --check prints,
// in Chinese.
struct PackageCheckView {
  QString packageFile;
  QStringList faults;
  QString summary;  // or why the file could not be read
  bool clean = false;
};

// A listing met the marketplace's login or verification page: log in and read the page again,
// read it again at once, or give the listing up (the notice closed).
enum class ListingBlockAnswer { Login, Resume, GiveUp };

struct WindowDialogs {
  // "导入列表": an existing ".txt" item list file; empty when cancelled.
  std::function<QString(QWidget* parent)> openListFile;
  // "导出列表": a ".txt" file to write (need not exist); empty when cancelled.
  std::function<QString(QWidget* parent)> saveListFile;
  // "更改": the package file to write; empty when cancelled.
  std::function<QString(QWidget* parent)> choosePackageFile;
  // A message box from the core (its title may be empty).
  std::function<void(QWidget* parent, const app::Notice& notice)> showNotice;
  // More than 35 result pages: the page-range window.
  std::function<std::optional<collect::PageRange>(QWidget* parent, int totalPages)> askPageRange;
  // "生成数据包" for a package whose earlier run was cut short: go on with its journal, or not.
  std::function<engine::JournalAnswer(QWidget* parent, const engine::JournalFound& found)> askJournal;
  // The block notice while a listing is read (modal): the host that turned the page away.
  std::function<ListingBlockAnswer(QWidget* parent, const QString& host)> askListingBlock;
  // "停止": the three-answer question.
  std::function<engine::StopAnswer(QWidget* parent)> askStop;
  // "退出系统": the exit confirmation; true for "确 定".
  std::function<bool(QWidget* parent)> confirmExit;
  // Whether the desktop has a notification area now (closing hides the window only then).
  std::function<bool()> trayAvailable;
  // "检查数据包": what the check found.
  std::function<void(QWidget* parent, const PackageCheckView& view)> showPackageCheck;
  // The login browser on the login page (modal); unset: the window's own LoginBrowserWindow.
  std::function<void(QWidget* parent, const std::string& loginPageAddress)> openLoginBrowser;
  // An address or a local file for the desktop's opener (never a shell command line).
  std::function<bool(const QUrl& url)> openUrl;
};

WindowDialogs StandardDialogs();

}  // namespace pelgrane::ui
