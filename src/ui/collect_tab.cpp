/*
 * Builds the collecting page and ties its widgets to the job list, the address box's state and the
 * save path. Typed addresses go into box_ as GBK, and handlers that let box_ change its text call
 * ShowBoxText to copy it back to the screen. The list view, the collecting environment and the
 * commands all work on the same job list, whose model reports the row count back. Dialogs come in
 * as callbacks that may be empty: an empty one acts like a cancelled dialog or a dropped notice.
 * SetGenerating switches the page between editing the list and running a job.
 */
#include "ui/collect_tab.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/save_path.h"
#include "collect/add_to_list.h"
#include "collect/job_list_commands.h"
#include "collect/list_file.h"
#include "collect/list_workbook.h"
#include "collect/program_collect_environment.h"
#include "engine/blocking_settings.h"
#include "engine/default_package.h"
#include "engine/listing_block_check.h"
#include "platform/utf8_path.h"
#include "ui/address_edit.h"
#include "ui/job_list_view.h"
#include "ui/log_view.h"
#include "ui/multi_address_window.h"
#include "ui/named_button.h"
#include "ui/qt_text.h"

namespace pelgrane::ui {

// The order of the steps matters: the helpers called on the way (ShowSavePathHint, ShowRowCount,
// ShowBoxText, SetGenerating) use widgets through their pointers, so each call has to come after
// the widgets it touches are created.
CollectTab::CollectTab(collect::JobList& jobList, app::OperationLog& log, const app::DeploymentSettings& deployment,
                       std::filesystem::path programFolder, const WindowDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      jobList_(jobList),
      programFolder_(std::move(programFolder)),
      dialogs_(dialogs),
      taobaoItemHost_(deployment.taobaoItemHost) {
  setObjectName(QStringLiteral("collectTab"));
  // Assigned as a whole before the callbacks are set below; assigning it later would throw them
  // away.
  environment_ = collect::ProgramCollectEnvironment(log, jobList, deployment);
  // Between rows and pages the listing lets the window handle what is pending.
  environment_.letEventsRun = [] { QCoreApplication::processEvents(); };
  // A result page turned away is read again once the user has logged in or says go on.
  environment_.blockOf = engine::ListingBlockCheck(engine::BlockingSettingsFrom(deployment).markers);
  // Returning true asks for the page again, false gives up on it. Without a dialog to ask the
  // user, the answer is to give up, so the listing cannot repeat a blocked page endlessly.
  environment_.waitOutBlock = [this](const std::string& host, int) {
    if (!dialogs_.askListingBlock) return false;
    switch (dialogs_.askListingBlock(this, QString::fromStdString(host))) {
      case ListingBlockAnswer::Login:
        login_->click();  // the login browser, modal: the page is asked for again once it closes
        return true;
      case ListingBlockAnswer::Resume:
        return true;
      case ListingBlockAnswer::GiveUp:
        // Leaves the switch for the shared return below, which gives up on the page.
        break;
    }
    return false;
  };

  // Address row.
  addressLabel_ = new QLabel(QStringLiteral("商品地址："), this);
  addressLabel_->setObjectName(QStringLiteral("addressLabel"));
  address_ = new AddressEdit(this);
  address_->setAccessibleName(addressLabel_->text());
  addressLabel_->setBuddy(address_);
  add_ = NamedButton(QStringLiteral("添加到列表"), "addToList", this);
  login_ = NamedButton(QStringLiteral("3"), "loginBrowser", this);
  login_->setFixedSize(32, 30);
  login_->setToolTip(QStringLiteral("浏览器（在店铺采集不能列出宝贝的情况下，登陆一下淘宝即可列出）"));
  // The caption is only a digit, so the tooltip's explanation is also given to screen readers.
  login_->setAccessibleDescription(login_->toolTip());
  logout_ = NamedButton(QStringLiteral("退出登录"), "logout", this);
  logout_->setFixedHeight(30);
  logout_->setToolTip(QStringLiteral("删除保存的淘宝登录和浏览器资料"));
  logout_->setAccessibleDescription(logout_->toolTip());
  add_->setFixedHeight(30);

  // Save-path row.
  auto* saveLabel = new QLabel(QStringLiteral("保存路径："), this);
  saveLabel->setObjectName(QStringLiteral("saveLabel"));
  savePathBox_ = new QLineEdit(this);
  savePathBox_->setObjectName(QStringLiteral("savePath"));
  savePathBox_->setAccessibleName(saveLabel->text());
  // The user cannot type here; the path changes only through the methods that set the box and
  // savePath_ together, which keeps what is shown and what a run uses in step.
  savePathBox_->setReadOnly(true);
  saveLabel->setBuddy(savePathBox_);
  change_ = NamedButton(QStringLiteral("更改"), "changeSavePath", this);
  ShowSavePathHint();

  // The list and its buttons.
  list_ = new JobListView(jobList, this);
  list_->setFixedSize(564, 248);
  auto* countCaption = new QLabel(QStringLiteral("宝贝数："), this);
  count_ = new QLabel(QString::number(jobList.RowCount()), this);
  count_->setObjectName(QStringLiteral("rowCount"));
  // The model's countChanged is connected only further down, so rows already in the list have to
  // be counted by hand here. This also sets the accessible name.
  ShowRowCount(static_cast<int>(jobList.RowCount()));
  count_->setStyleSheet(QStringLiteral("font-weight: bold; color: #c0392b;"));
  delete_ = NamedButton(QStringLiteral("删除"), "deleteRows", this);
  clear_ = NamedButton(QStringLiteral("清空"), "clearList", this);
  import_ = NamedButton(QStringLiteral("导入列表"), "importList", this);
  export_ = NamedButton(QStringLiteral("导出列表"), "exportList", this);
  generate_ = NamedButton(QStringLiteral("生成数据包"), "generate", this);
  pause_ = NamedButton(QStringLiteral("暂停"), "pause", this);
  stop_ = NamedButton(QStringLiteral("停止"), "stop", this);
  generate_->setStyleSheet(QStringLiteral("font-weight: bold;"));
  report_ = NamedButton(QString(), "openReport", this);
  // The button has no caption, so this name is all a screen reader can announce.
  report_->setAccessibleName(QStringLiteral("完成报告"));
  report_->setFixedSize(16, 48);
  report_->hide();

  // The operation log on its own page.
  logPages_ = new QTabWidget(this);
  log_ = new LogView(log, logPages_);
  logPages_->addTab(log_, QStringLiteral("操作记录"));
  logPages_->setAccessibleName(QStringLiteral("操作记录"));
  log_->setFixedHeight(111);

  // "列表菜单"
  listMenu_ = new QMenu(QStringLiteral("列表菜单"), this);
  listMenu_->setObjectName(QStringLiteral("listMenu"));
  listMenu_->addAction(QStringLiteral("导出宝贝列表"), this, &CollectTab::ExportList);
  listMenu_->addAction(QStringLiteral("用IE打开宝贝链接"), this, &CollectTab::OpenAddress);
  listMenu_->addAction(QStringLiteral("用EXCEL打开宝贝列表"), this, &CollectTab::OpenInSpreadsheet);
  listMenu_->addSeparator();
  listMenu_->addAction(QStringLiteral("复制宝贝地址"), this, &CollectTab::CopyAddress);
  listMenu_->addAction(QStringLiteral("复制宝贝名称"), this, &CollectTab::CopyTitle);
  listMenu_->addAction(QStringLiteral("删除选中宝贝"), this, &CollectTab::DeleteSelected);
  listMenu_->addSeparator();

  // Layout: fixed sizes where the window's plan fixes them. The address and save-path rows
  // share one grid, so their labels, boxes and buttons line up whatever the style's spacing;
  // "更改" spans the columns of "添加到列表" and "3".
  auto* entryRows = new QGridLayout;
  entryRows->addWidget(addressLabel_, 0, 0);
  entryRows->addWidget(address_, 0, 1);
  entryRows->addWidget(add_, 0, 2);
  entryRows->addWidget(login_, 0, 3);
  entryRows->addWidget(logout_, 0, 4);
  entryRows->addWidget(saveLabel, 1, 0);
  entryRows->addWidget(savePathBox_, 1, 1);
  // Spans three columns, 2 to 4, so the button also reaches under the logout button.
  entryRows->addWidget(change_, 1, 2, 1, 3);
  // Only the column of the two boxes stretches; extra window width goes to them and the buttons
  // keep their size.
  entryRows->setColumnStretch(1, 1);
  add_->setFixedWidth(96);
  address_->setFixedHeight(28);
  savePathBox_->setFixedHeight(28);
  change_->setFixedHeight(28);

  auto* side = new QVBoxLayout;
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(countCaption);
  countRow->addWidget(count_, 1);
  side->addLayout(countRow);
  for (QPushButton* b : {delete_, clear_, import_, export_}) side->addWidget(b);
  side->addSpacing(10);
  for (QPushButton* b : {generate_, pause_, stop_}) side->addWidget(b);
  side->addStretch(1);
  for (QPushButton* b : {delete_, clear_, import_, export_, generate_, pause_, stop_}) b->setFixedHeight(27);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(list_);
  listRow->addLayout(side, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 8, 6, 6);
  layout->setSpacing(6);
  layout->addLayout(entryRows);
  layout->addLayout(listRow);
  layout->addWidget(logPages_);
  // Takes up the spare height, so the rows above stay together at the top when the window grows.
  layout->addStretch(1);

  // The address box.
  box_.SetCollectMode(collect::CollectMode::SingleItem);
  ShowBoxText();
  // textEdited fires for the user's edits but not for setText, so ShowBoxText can write to the
  // widget without its text coming back here as if it had been typed.
  connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) { box_.SetText(ToGbk(text)); });
  // AddressEdit emits this before QLineEdit handles the press, so a removed hint is already gone
  // when the cursor is placed.
  connect(address_, &AddressEdit::leftPressed, this, [this] {
    box_.OnLeftButtonPressed();
    ShowBoxText();
  });
  // Emitted after QLineEdit has handled the release, so this selection is the last word: dragging
  // over part of the address also ends with all of it selected.
  connect(address_, &AddressEdit::leftReleased, address_, &QLineEdit::selectAll);
  connect(address_, &AddressEdit::focusLost, this, [this] {
    box_.OnFocusLost();
    ShowBoxText();
  });
  connect(address_, &AddressEdit::doubleClicked, this, [this] {
    MultiAddressWindow window(box_.MultiAddressEditorText(), taobaoItemHost_, this);
    // The window is modal, and only accepting it writes its text back to box_; closing it any
    // other way skips both steps.
    if (window.exec() == QDialog::Accepted) {
      box_.AcceptMultiAddress(window.EditorText());
      ShowBoxText();
    }
  });

  connect(add_, &QPushButton::clicked, this, &CollectTab::AddToList);
  connect(change_, &QPushButton::clicked, this, &CollectTab::ChooseSavePath);
  connect(delete_, &QPushButton::clicked, this, &CollectTab::DeleteSelected);
  connect(clear_, &QPushButton::clicked, this, &CollectTab::ClearList);
  connect(import_, &QPushButton::clicked, this, &CollectTab::ImportList);
  connect(export_, &QPushButton::clicked, this, &CollectTab::ExportList);
  connect(list_->Model(), &JobListModel::countChanged, this, &CollectTab::ShowRowCount);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    // A list disabled during a run opens no menu, which keeps the menu's delete action out of
    // reach as well. The position is in the viewport's coordinates, as scroll areas report it, so
    // it is the viewport that maps it to the screen.
    if (list_->isEnabled()) listMenu_->popup(list_->viewport()->mapToGlobal(position));
  });
  // Starts idle: editing enabled, pause and stop disabled.
  SetGenerating(false);
}

void CollectTab::ShowBoxText() {
  const QString text = FromGbk(box_.Text());
  // Equal text is left alone because setText moves the cursor to the end and drops the selection
  // and the undo history, which would disturb the user on a mere click.
  if (address_->text() != text) address_->setText(text);
}

void CollectTab::ShowRowCount(int count) {
  count_->setText(QString::number(count));
  // A screen reader reads the accessible name in place of the text, so the name carries the
  // count (setting it announces the change).
  count_->setAccessibleName(QStringLiteral("宝贝数：%1").arg(count));
}

void CollectTab::ShowNotice(const app::Notice& notice) {
  if (dialogs_.showNotice) dialogs_.showNotice(this, notice);
}

// The mode is set before the text is shown, because box_ may hold different text for the new mode.
void CollectTab::SetCollectMode(collect::CollectMode mode, const QString& addressLabel) {
  addressLabel_->setText(addressLabel);
  address_->setAccessibleName(addressLabel);
  box_.SetCollectMode(mode);
  ShowBoxText();
}

void CollectTab::AddToList() {
  // Takes the text from the widget once more, since a change made by setText sends no textEdited
  // and would not have reached box_.
  box_.SetText(ToGbk(address_->text()));
  // Asked with the number of pages found; an empty result means that no range was chosen, as when
  // there is no dialog.
  const collect::PageRangeQuestion question = [this](int totalPages) -> std::optional<collect::PageRange> {
    if (!dialogs_.askPageRange) return std::nullopt;
    return dialogs_.askPageRange(this, totalPages);
  };
  // A listing handles pending events between rows and pages, so other slots of this tab can run
  // before this call returns. Code added here must not assume that the list or the widgets are as
  // they were.
  collect::AddToList(box_, source_, environment_, question);
  ShowBoxText();
}

void CollectTab::ChooseSavePath() {
  // An empty string means cancelled and leaves the current path as it is.
  const QString chosen = dialogs_.choosePackageFile ? dialogs_.choosePackageFile(this) : QString();
  if (!chosen.isEmpty()) SetSavePath(chosen);
}

void CollectTab::SetSavePath(const QString& chosenPath) {
  // The box shows the text that ChooseSavePath settled on, which need not equal the path passed
  // in, and savePath_ takes its parts from the same result.
  const app::SavePathChoice choice = app::ChooseSavePath(ToPath(chosenPath));
  savePathBox_->setText(FromPath(choice.boxText));
  savePath_.showsHint = false;
  savePath_.packagePath = choice.boxText;
  savePath_.packageFolder = choice.packageFolder;
  savePath_.packageBaseName = choice.packageBaseName;
  if (choice.notice) {
    // The box is emptied. A run started from an empty box has no package to write into, so
    // it takes the default package as the hint would.
    savePath_ = engine::SavePathBox{};
    // Comes last because a notice may run its own event loop; by then the box and savePath_
    // already agree.
    ShowNotice(*choice.notice);
  }
}

void CollectTab::DeleteSelected() { collect::DeleteSelected(jobList_); }

void CollectTab::ClearList() { collect::ClearList(jobList_); }

void CollectTab::ImportList() {
  const QString file = dialogs_.openListFile ? dialogs_.openListFile(this) : QString();
  if (!file.isEmpty()) ImportListFile(file);
}

// Returns whether the import was done. With announceImport false a successful import stays silent,
// but a failed one still shows its notice.
bool CollectTab::ImportListFile(const QString& file, bool announceImport) {
  // The path is built explicitly from UTF-8, because on Windows a std::filesystem::path made from
  // a plain narrow string is read in the system's code page and Chinese file names would break.
  const collect::ListFileOutcome outcome = collect::ImportList(jobList_, platform::PathFromUtf8(ToPath(file)));
  if (outcome.notice && (announceImport || !outcome.done)) ShowNotice(*outcome.notice);
  return outcome.done;
}

void CollectTab::ExportList() {
  if (jobList_.RowCount() == 0) return;  // an empty list opens no dialog
  const QString file = dialogs_.saveListFile ? dialogs_.saveListFile(this) : QString();
  if (file.isEmpty()) return;
  const collect::ListFileOutcome outcome = collect::ExportList(jobList_, platform::PathFromUtf8(ToPath(file)));
  if (outcome.notice) ShowNotice(*outcome.notice);
}

void CollectTab::CopyTitle() {
  // List texts are kept in GBK and converted only here, on their way to the clipboard.
  QGuiApplication::clipboard()->setText(FromGbk(collect::CurrentRowText(jobList_, collect::JobColumn::Title)));
}

void CollectTab::CopyAddress() {
  QGuiApplication::clipboard()->setText(FromGbk(collect::CurrentRowText(jobList_, collect::JobColumn::Address)));
}

void CollectTab::OpenAddress() {
  const std::string address = collect::AddressToOpen(jobList_);
  if (address.empty() || !dialogs_.openUrl) return;
  // Strict parsing makes an address with illegal characters invalid where the tolerant mode would
  // repair it. An address without a scheme has an empty one and so fails the test below too.
  const QUrl url(FromGbk(address), QUrl::StrictMode);
  // Only a well-formed web address goes to the desktop's opener.
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) dialogs_.openUrl(url);
}

void CollectTab::OpenInSpreadsheet() {
  const std::filesystem::path file = collect::ListWorkbookPath(programFolder_);
  // When the workbook cannot be written, nothing is opened, so an older file at that path is not
  // shown as the current list.
  if (!collect::WriteListWorkbook(jobList_.Rows(), file)) return;
  QCoreApplication::processEvents();
  // fromLocalFile takes the text as a plain path, so characters such as # or % in a folder name
  // are not read as parts of a URL.
  if (dialogs_.openUrl) dialogs_.openUrl(QUrl::fromLocalFile(FromPath(platform::Utf8FromPath(file))));
}

void CollectTab::SetGenerating(bool generating) {
  // The export button is left out, so the list can still be exported during a run, which does not
  // change it. Disabling list_ also turns off its context menu.
  for (QWidget* w : std::initializer_list<QWidget*>{generate_, add_, import_, change_, list_, delete_, clear_}) {
    w->setEnabled(!generating);
  }
  pause_->setEnabled(generating);
  stop_->setEnabled(generating);
}

// Shows the given path exactly as passed and takes only the folder and base name from
// ChooseSavePath. Unlike SetSavePath it shows no notice and never falls back to the hint state.
void CollectTab::ShowSavePath(const std::string& packagePath) {
  const app::SavePathChoice choice = app::ChooseSavePath(packagePath);
  savePathBox_->setText(FromPath(packagePath));
  savePath_.showsHint = false;
  savePath_.packagePath = packagePath;
  savePath_.packageFolder = choice.packageFolder;
  savePath_.packageBaseName = choice.packageBaseName;
}

// Resets the shown text and the stored state together; changing only one would let a run write
// somewhere other than the box says.
void CollectTab::ShowSavePathHint() {
  savePathBox_->setText(FromGbk(engine::SavePathHintText()));
  savePath_ = engine::SavePathBox{};
}

void CollectTab::ClearPastedAddresses() { box_.ClearPastedAddresses(); }

void CollectTab::SetPauseCaption(const QString& caption) {
  pause_->setText(caption);
  // The accessible name is read in place of the caption, so it has to change with it or a screen
  // reader would go on announcing the old one.
  pause_->setAccessibleName(caption);
}

}  // namespace pelgrane::ui
