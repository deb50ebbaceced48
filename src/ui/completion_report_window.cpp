/*
 * Builds the window shown after a run from a single run report, and runs the package check it
 * offers. The constructor copies out of the report what later clicks need, so the report may go
 * away once it returns; the dialog callbacks are held by reference and must outlive the window. A
 * click leads to the desktop's opener, to a child window with the failures, or to the check, which
 * works on a background thread and hands its result back through a future watched on the window
 * thread.
 */
#include "ui/completion_report_window.h"

#include <algorithm>

#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/completion_report_text.h"
#include "package/package_check.h"
#include "platform/utf8_path.h"
#include "ui/background_work.h"
#include "ui/failure_list_window.h"
#include "ui/named_button.h"
#include "ui/package_check_text.h"
#include "ui/qt_text.h"

namespace pelgrane::ui {
namespace {

// The text doubles as the accessible name, set once here: a later setText alone would leave screen
// readers with the old wording.
QLabel* Label(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAccessibleName(text);
  return label;
}

}  // namespace

QUrl WebAddress(const std::string& utf8Address) {
  const QUrl url(QString::fromStdString(utf8Address), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    return QUrl();
  }
  return url;
}

// Touches no widget, which is what lets CheckPackageFile run it off the window thread.
PackageCheckView PackageCheckViewOf(const std::string& packagePath,
                                    const std::shared_ptr<const rules::RecordRules>& rules) {
  const package::PackageCheckReport report = package::CheckPackage(platform::PathFromUtf8(packagePath));
  PackageCheckView view;
  view.packageFile = FromPath(packagePath);
  view.summary = ChineseCheckSummary(report, view.packageFile);
  // With a read error the view keeps just the file and the summary; no findings or rule warnings
  // are gathered.
  if (!report.readError.empty()) return view;
  for (const package::PackageFinding& finding : report.findings) view.faults << ChineseFindingText(report, finding);
  // Decided by the package findings alone: rule warnings added below extend the faults and the
  // summary but leave this value as it is.
  view.clean = report.Clean();
  if (!rules) return view;
  const std::vector<rules::RuleWarning> warnings =
      rules::CheckPackageRules(platform::PathFromUtf8(packagePath), *rules);
  for (const rules::RuleWarning& warning : warnings) view.faults << ChineseRuleWarningText(warning);
  if (!warnings.empty()) view.summary += QStringLiteral("；修改规则的提醒%1条").arg(warnings.size());
  return view;
}

CompletionReportWindow::CompletionReportWindow(const engine::RunReport& report, std::string failureHelpAddress,
                                               std::string uploadTutorialAddress, const WindowDialogs& dialogs,
                                               QWidget* parent)
    : QWidget(parent, Qt::Window),
      packageFolder_(report.packageFolder),
      packagePath_(report.packagePath),
      failureHelpAddress_(std::move(failureHelpAddress)),
      uploadTutorialAddress_(std::move(uploadTutorialAddress)),
      failedItems_(report.failedItems),
      failedListPath_(report.failedListPath),
      listingRules_(report.listingRules),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("completionReport"));
  // These texts arrive in GBK while the paths are UTF-8, hence the two converters, FromGbk and
  // FromPath.
  const engine::CompletionReportText text = engine::CompletionReportTextOf(report);
  setWindowTitle(FromGbk(text.title));
  setAccessibleName(windowTitle());
  // Closing deletes the window, so it has to be created with new, and a plain pointer to it
  // dangles after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  // Fixed before the layout is measured: the height at the end of the constructor is worked out
  // for this width.
  setFixedWidth(390);

  auto* caption = Label(FromGbk(text.caption), "reportCaption", this);
  caption->setToolTip(FromGbk(text.note));
  caption->setAccessibleDescription(caption->toolTip());
  // What went wrong with the file and what to do stays in sight, not only in a tooltip.
  QLabel* note = nullptr;
  if (!text.note.empty()) {
    note = Label(FromGbk(text.note), "reportNote", this);
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  total_ = Label(FromGbk(text.total), "reportTotal", this);
  succeeded_ = Label(FromGbk(text.succeeded), "reportSucceeded", this);
  failed_ = Label(FromGbk(text.failed), "reportFailed", this);
  QLabel* rulesLine = nullptr;
  if (!text.rules.empty()) {
    rulesLine = Label(FromGbk(text.rules), "reportRules", this);
    rulesLine->setToolTip(FromPath(report.changesListPath));
    rulesLine->setAccessibleDescription(rulesLine->toolTip());
  }
  failureHelp_ = NamedButton(QStringLiteral("点击查看为什么会失败！"), "reportFailureHelp", this);
  folder_ = NamedButton(QStringLiteral("打开生成数据包的文件夹"), "reportFolder", this);
  tutorial_ = NamedButton(QStringLiteral("查看上传教程及解决上传中的问题"), "reportTutorial", this);
  check_ = NamedButton(QStringLiteral("检查数据包"), "reportCheck", this);
  check_->setToolTip(QStringLiteral("检查数据包文件和图片文件夹：表头、每行字段数、缺少或多余的图片、重复的宝贝ID"));
  check_->setAccessibleDescription(check_->toolTip());
  // Visibility is settled before the height is fixed below, since a hidden button takes no room in
  // the layout.
  failureHelp_->setVisible(report.failed != 0);
  check_->setVisible(report.written && !packagePath_.empty());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  if (note != nullptr) layout->addWidget(note);
  for (QLabel* label : {total_, succeeded_, failed_}) layout->addWidget(label);
  if (rulesLine != nullptr) layout->addWidget(rulesLine);
  layout->addWidget(failureHelp_);
  layout->addWidget(folder_);
  layout->addWidget(check_);
  layout->addWidget(tutorial_);
  // As tall as the buttons shown need: the failure-help and check buttons come and go.
  // A wrapped note needs the height it takes at the window's width.
  setFixedHeight(hasHeightForWidth() ? std::max(heightForWidth(width()), sizeHint().height()) : sizeHint().height());

  // Which items failed and why first; the maker's help page is one click further.
  connect(failureHelp_, &QPushButton::clicked, this, &CompletionReportWindow::ShowFailureList);
  connect(check_, &QPushButton::clicked, this, &CompletionReportWindow::CheckPackageFile);
  connect(tutorial_, &QPushButton::clicked, this, [this] { OpenWebAddress(uploadTutorialAddress_); });
  connect(folder_, &QPushButton::clicked, this, [this] {
    // The folder goes to the desktop's opener as a local file, never through a command line.
    if (!packageFolder_.empty() && dialogs_.openUrl) dialogs_.openUrl(QUrl::fromLocalFile(FromPath(packageFolder_)));
  });
}

void CompletionReportWindow::CheckPackageFile() {
  // The disabled button doubles as the "check running" mark, so a direct call during a check does
  // nothing, just like a click.
  if (packagePath_.empty() || !dialogs_.showPackageCheck || !check_->isEnabled()) return;
  // A package of a thousand items takes seconds to read and check: not on the window thread.
  check_->setEnabled(false);
  setCursor(Qt::BusyCursor);
  // The window owns the watcher: closed in the middle of a check, it takes the watcher along and
  // the result is dropped without a callback into a deleted window.
  auto* watcher = new QFutureWatcher<PackageCheckView>(this);
  // Connected before setFuture, so that a check which ends quickly cannot finish unnoticed.
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    const PackageCheckView view = watcher->result();
    // Deleted later, not at once, because this runs inside the watcher's own signal.
    watcher->deleteLater();
    unsetCursor();
    check_->setEnabled(true);
    dialogs_.showPackageCheck(this, view);
  });
  // Path and rules are captured by value; the worker may outlive the window and must not reach
  // into its members.
  watcher->setFuture(
      RunInBackground([path = packagePath_, rules = listingRules_] { return PackageCheckViewOf(path, rules); }));
}

void CompletionReportWindow::ShowFailureList() {
  // One list window at a time: a further click brings the open one to the front instead of
  // creating another.
  if (failureList_ == nullptr) {
    failureList_ =
        new FailureListWindow(failedItems_, failedListPath_.empty() ? QString() : FromPath(failedListPath_), this);
    connect(failureList_, &FailureListWindow::helpRequested, this, [this] { OpenWebAddress(failureHelpAddress_); });
    // The list window deletes itself on close; without this reset the next click would use a
    // dangling pointer.
    connect(failureList_, &QObject::destroyed, this, [this] { failureList_ = nullptr; });
  }
  failureList_->show();
  failureList_->raise();
  failureList_->activateWindow();
}

void CompletionReportWindow::OpenWebAddress(const std::string& address) {
  // An empty or non-web address comes back as an invalid URL, and the click then does nothing.
  const QUrl url = WebAddress(address);
  if (url.isValid() && dialogs_.openUrl) dialogs_.openUrl(url);
}

}  // namespace pelgrane::ui
