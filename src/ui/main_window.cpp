/*
 * Builds the window's widgets, connects them to one download engine and carries commands and
 * results between the two. Header buttons and menu entries both end in HeaderCommand, while the
 * buttons on the collect tab call the engine through the methods here. What the engine reports
 * comes back through its front-end hooks, which mostly post work to the window thread with Queue.
 * The constructor's order matters: the banner, header and tabs must exist before the skin is
 * applied, and the engine before any button that uses it is connected. The tabs and the engine are
 * given the same job list, log and options.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/version_check.h"
#include "engine/standard_setup.h"
#include "login/browser_login.h"
#include "login/saved_login.h"
#include "rules/run_rules.h"
#include "text/charset.h"
#include "ui/banner.h"
#include "ui/block_notice_window.h"
#include "ui/collect_tab.h"
#include "ui/completion_report_window.h"
#include "ui/login_browser_window.h"
#include "ui/qt_text.h"
#include "ui/rules_tab.h"
#include "ui/settings_tab.h"
#include "ui/web_browser.h"

namespace pelgrane::ui {
namespace {

// The window's small icon, painted like the header buttons (the notification icon shows it).
QIcon WindowIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x2c, 0x6e, 0xb5));
  painter.setPen(Qt::NoPen);
  // The square is inset by one pixel on each side (1 to 31 of 32), which leaves room for its
  // smoothed edge.
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(20);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("P"));
  // Painting has to end before the pixmap is handed to the icon.
  painter.end();
  return QIcon(pixmap);
}

// Positions start at 0, so callers add an offset to signed values and subtract it when reading.
// The range must be set before the position, because a slider clamps its value to the range it has
// at that moment.
QSlider* SkinSlider(const QString& name, int maximum, int position, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(name);
  slider->setAccessibleName(name);
  slider->setToolTip(name);
  slider->setRange(0, maximum);
  slider->setValue(position);
  slider->setFixedSize(150, 12);
  return slider;
}

}  // namespace

// Posts `work` to the event loop of the window's thread and returns at once, even when called on
// that thread. The caller's locals are gone by the time it runs, so hooks must capture their
// arguments by value. Calls still waiting when the window is destroyed are dropped by Qt.
template <typename Work>
void MainWindow::Queue(Work work) {
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// `startup_.deployment` is dereferenced without a check here and in later methods, so it must be
// set.
MainWindow::MainWindow(const app::StartupResult& startup, WindowDialogs dialogs, QWidget* parent)
    : QMainWindow(parent), startup_(startup), dialogs_(std::move(dialogs)) {
  setObjectName(QStringLiteral("mainWindow"));
  // The length is passed along, so the conversion does not depend on a terminating zero.
  setWindowTitle(QString::fromUtf8(app::kProgramCaption.data(), static_cast<int>(app::kProgramCaption.size())));
  setAccessibleName(windowTitle());
  const app::DeploymentSettings& deployment = *startup_.deployment;

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(BuildHeader());
  layout->addWidget(BuildBannerRow());

  tabs_ = new QTabWidget(central);
  tabs_->setObjectName(QStringLiteral("mainTabs"));
  tabs_->setAccessibleName(QStringLiteral("选项卡"));
  // The body's widths add up to the window's fixed 900: tabs 702, spacing 6, right pane 184 and
  // right margin 8. Changing one of them means changing another.
  tabs_->setFixedWidth(702);
  collect_ = new CollectTab(jobList_, log_, deployment, startup_.programFolder, dialogs_, tabs_);
  settings_ = new SettingsTab(startup_.optionsFile, options_, dialogs_, tabs_);
  // The order in which tabs are added fixes their indexes, and HeaderCommand selects a tab by
  // casting a value to such an index. A tab inserted earlier in the row would shift those after
  // it.
  tabs_->addTab(collect_, QStringLiteral("采集"));
  tabs_->addTab(settings_, QStringLiteral("配置"));
  tabs_->addTab(
      MakeBrowserPane(QStringLiteral("使用帮助"), deployment.helpPageAddress, QStringLiteral("helpPage"), tabs_),
      QStringLiteral("帮助"));
  rules_ = new RulesTab(startup_.programFolder, dialogs_, tabs_);
  tabs_->addTab(rules_, QStringLiteral("修改规则"));

  QWidget* rightPane =
      MakeBrowserPane(QStringLiteral("开始页"), deployment.startPageAddress, QStringLiteral("startPage"), central);
  rightPane->setFixedWidth(184);
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 6, 8, 4);
  body->setSpacing(6);
  body->addWidget(tabs_);
  body->addWidget(rightPane);
  layout->addLayout(body, 1);
  setCentralWidget(central);

  BuildMenu();
  BuildStatusBar();
  // Gives the header buttons their first icons, since BuildHeader only stores each glyph. It needs
  // the banner and the header strip to be in place already.
  ApplySkin(skin_);

  // The engine as the command line wires it, with this window's hooks queued onto its thread.
  engine::EngineSetup setup = engine::StandardEngineSetup(deployment, jobList_, log_, options_);
  setup.frontEnd.setGenerating = [this](bool generating) { Queue([this, generating] { SetGenerating(generating); }); };
  setup.frontEnd.showSavePath = [this](const std::string& path) {
    Queue([this, path] { collect_->ShowSavePath(path); });
  };
  setup.frontEnd.showSavePathHint = [this] { Queue([this] { collect_->ShowSavePathHint(); }); };
  setup.frontEnd.clearPastedAddresses = [this] { Queue([this] { collect_->ClearPastedAddresses(); }); };
  setup.frontEnd.openReport = [this](const engine::RunReport& report) {
    // The report is copied into the queued call because the reference belongs to the engine's
    // caller. It must be in `pendingReport_` before the click, as the click leads to
    // OpenCompletionReport, which reads it from there.
    Queue([this, report] {
      SaveLogin();  // what the run's answers changed in the login lasts
      pendingReport_ = report;
      collect_->ReportButton()->click();
    });
  };
  setup.frontEnd.setPauseCaption = [this](const std::string& caption) {
    // Converted before queueing, so the queued call owns a finished QString and does not refer to
    // the engine's string.
    const QString text = FromGbk(caption);
    Queue([this, text] { collect_->SetPauseCaption(text); });
  };
  // Asked on the window thread, inside "生成数据包", before any worker starts.
  setup.frontEnd.askJournal = [this](const engine::JournalFound& found) {
    // Called directly rather than queued, because the engine needs the answer as a return value.
    // Without a dialog to ask, the journal is discarded.
    return dialogs_.askJournal ? dialogs_.askJournal(this, found) : engine::JournalAnswer::Discard;
  };
  setup.frontEnd.blocked = [this](const std::string& host) {
    const QString text = QString::fromStdString(host);
    Queue([this, text] { ShowBlockNotice(text); });
  };
  // Must come before the connections below, whose handlers use `engine_` without testing it for
  // null.
  engine_ = std::make_unique<engine::DownloadEngine>(std::move(setup));

  connect(collect_->GenerateButton(), &QPushButton::clicked, this, &MainWindow::StartGeneration);
  connect(collect_->PauseButton(), &QPushButton::clicked, this, &MainWindow::TogglePause);
  connect(collect_->StopButton(), &QPushButton::clicked, this, &MainWindow::StopCommand);
  connect(collect_->LoginButton(), &QPushButton::clicked, this, &MainWindow::OpenLoginBrowser);
  connect(collect_->LogoutButton(), &QPushButton::clicked, this, &MainWindow::Logout);
  connect(collect_->ReportButton(), &QPushButton::clicked, this, &MainWindow::OpenCompletionReport);
  BuildTrayIcon();

  // Start-up steps 8 and 9: the single-item view, 900 by 700. The banner carries the
  // single-item text from the start, so the first view reads like the one command 1 shows.
  banner_->Show(BannerPicture::SingleItem, HeaderCommandFor(1)->bannerText);
  setFixedSize(900, 700);
}

MainWindow::~MainWindow() {
  if (tray_ != nullptr) tray_->hide();
  engine_.reset();             // workers stop before anything they report to goes away
  // takeCentralWidget gives up ownership, hence the explicit delete. Left to Qt, the views would
  // be deleted in the base class destructor, which runs after the members `log_` and `jobList_`
  // are already gone.
  delete takeCentralWidget();  // the views unsubscribe while the log and the list still exist
}

// Makes one button for each command number 1 to 6 and keeps it at index n - 1 of `headerButtons_`.
// `glyphs` follows the same order, so a reordered command needs its glyph moved too.
QWidget* MainWindow::BuildHeader() {
  auto* strip = new HeaderStrip(this);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(2);
  static const char* glyphs[6] = {"单", "列", "店", "配", "帮", "退"};
  for (int n = 1; n <= 6; ++n) {
    const HeaderCommandInfo info = *HeaderCommandFor(n);
    auto* button = new QToolButton(strip);
    button->setObjectName(QStringLiteral("header%1").arg(n));
    button->setText(info.toolbarCaption);
    button->setAccessibleName(info.toolbarCaption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(30, 30));
    button->setFixedSize(72, 60);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: white; border: none; border-radius: 4px; }"
                       "QToolButton:hover { background: rgba(255,255,255,45); }"
                       "QToolButton:pressed { background: rgba(0,0,0,40); }"));
    // Kept as a property so that ApplySkin can redraw the icon in a new colour without knowing the
    // command.
    button->setProperty("glyph", QString::fromUtf8(glyphs[n - 1]));
    connect(button, &QToolButton::clicked, this, [this, n] { HeaderCommand(n); });
    headerButtons_[n - 1] = button;
    row->addWidget(button);
  }
  row->addStretch(1);
  return strip;
}

QWidget* MainWindow::BuildBannerRow() {
  banner_ = new Banner(this);
  auto* sliders = new QVBoxLayout;
  sliders->setContentsMargins(0, 1, 10, 1);
  sliders->setSpacing(0);
  // Positions that pass the start-up values 180, -14 and 10.
  hue_ = SkinSlider(QStringLiteral("色调"), 2 * kHueSliderOffset, skin_.hue + kHueSliderOffset, banner_);
  saturation_ =
      SkinSlider(QStringLiteral("饱和度"), 2 * kPercentSliderOffset, skin_.saturation + kPercentSliderOffset, banner_);
  brightness_ =
      SkinSlider(QStringLiteral("亮度"), 2 * kPercentSliderOffset, skin_.brightness + kPercentSliderOffset, banner_);
  for (QSlider* slider : {hue_, saturation_, brightness_}) {
    sliders->addWidget(slider);
    connect(slider, &QSlider::sliderReleased, this, &MainWindow::OnSliderReleased);
    // Keyboard and wheel changes have no release; they recolour when they happen.
    connect(slider, &QSlider::valueChanged, this, [this, slider] {
      // While the handle is held, value changes are skipped and the release recolours once. Every
      // other change, including a setValue from code, recolours immediately.
      if (!slider->isSliderDown()) OnSliderReleased();
    });
  }
  auto* row = new QHBoxLayout(banner_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addLayout(sliders);
  return banner_;
}

// Uses the same command numbers as the toolbar, so an entry and its button cannot behave
// differently.
void MainWindow::BuildMenu() {
  QMenu* menu = menuBar()->addMenu(QStringLiteral("功能菜单"));
  menu->setObjectName(QStringLiteral("functionMenu"));
  for (int n = 1; n <= 6; ++n) {
    const HeaderCommandInfo info = *HeaderCommandFor(n);
    QAction* action = menu->addAction(info.menuCaption, this, [this, n] { HeaderCommand(n); });
    action->setObjectName(QStringLiteral("menu%1").arg(n));
  }
}

void MainWindow::BuildStatusBar() {
  auto* version = new QLabel(QStringLiteral("版本号：V3.58"), this);
  auto* credit = new QLabel(QStringLiteral("Pelgrane 开发组 出品"), this);
  for (QLabel* panel : {version, credit}) {
    // At least the panel width of old; wider where the system font needs it.
    panel->setMinimumWidth(150);
    panel->setAccessibleName(panel->text());
    statusBar()->addWidget(panel);
  }
  version->setObjectName(QStringLiteral("versionPanel"));
  credit->setObjectName(QStringLiteral("creditPanel"));
}

// Also fills the rules tab. The constructor does not call this, so both pages wait for the caller
// to do so.
void MainWindow::LoadSettings() {
  settings_->LoadSettings();
  rules_->LoadRules();
}

// `n` counts from 1 as in HeaderCommand; numbers outside 1 to 6 give null.
QToolButton* MainWindow::HeaderButton(int n) const { return n >= 1 && n <= 6 ? headerButtons_[n - 1] : nullptr; }

QString MainWindow::BannerText() const { return banner_->Text(); }

std::optional<BannerPicture> MainWindow::BannerPictureShown() const { return banner_->Picture(); }

// An unknown number does nothing, and an exit command returns before the view is touched.
// Otherwise picture, collect mode and tab are independent: a command changes just those it has a
// value for and leaves the rest as they were.
void MainWindow::HeaderCommand(int n) {
  const std::optional<HeaderCommandInfo> info = HeaderCommandFor(n);
  if (!info) return;
  if (info->exits) {
    RequestExit();
    return;
  }
  if (info->picture) banner_->Show(*info->picture, info->bannerText);
  if (info->mode) collect_->SetCollectMode(*info->mode, info->addressLabel);
  if (info->tab) tabs_->setCurrentIndex(static_cast<int>(*info->tab));
}

void MainWindow::StartGeneration() {
  // The rules as rules.ini holds them now; a malformed value stops the run before it begins.
  const rules::RunRulesLoad listingRules = rules::LoadRunRules(startup_.programFolder);
  if (!listingRules.error.empty()) {
    // The dialog hooks are optional. Without this one the start is still refused, only silently.
    if (dialogs_.showNotice) {
      dialogs_.showNotice(this, app::Notice{text::Utf8ToGbk("提示"), text::Utf8ToGbk(listingRules.error)});
    }
    return;
  }
  // A press during a run must not change the rules that run is using. The engine is still asked to
  // start below, so its notice can tell the user why nothing new began.
  if (!engine_->Running()) engine_->SetListingRules(listingRules.rules);
  const engine::StartOutcome outcome = engine_->StartGeneration(collect_->SavePath());
  if (outcome.notice && dialogs_.showNotice) dialogs_.showNotice(this, *outcome.notice);
}

void MainWindow::TogglePause() {
  // "继续" on the pause button after a block answers the notice too.
  if (blockNotice_) blockNotice_->hide();
  engine_->TogglePause();
}

// Reaches the window through the queue, so the run's state may have changed since the engine
// reported the host. The notice window is created on the first block and reused, which also keeps
// its two signals connected just once.
void MainWindow::ShowBlockNotice(const QString& host) {
  if (!engine_->Running()) return;  // the run ended (or was stopped) before this came through
  if (!blockNotice_) {
    blockNotice_ = new BlockNoticeWindow(this);
    connect(blockNotice_, &BlockNoticeWindow::loginChosen, this, [this] {
      // The built-in login window is modal, so Resume is reached only after it has been closed,
      // whether or not the user logged in.
      OpenLoginBrowser();
      engine_->Resume();
    });
    connect(blockNotice_, &BlockNoticeWindow::resumeChosen, this, [this] { engine_->Resume(); });
  }
  blockNotice_->ShowForHost(host);
}

// The question is put to the user through a callback, and a missing dialog counts as Cancel. For
// outcomes other than the two tested below, the buttons and cursor stay as they are.
void MainWindow::StopCommand() {
  // Ending the workers and writing a large package take seconds: the engine does that on a
  // thread of its own, and the window shows it is busy until the run's end comes back.
  const engine::StopOutcome outcome = engine_->StopCommandInBackground(
      [this] { return dialogs_.askStop ? dialogs_.askStop(this) : engine::StopAnswer::Cancel; });
  if (outcome == engine::StopOutcome::Stopped || outcome == engine::StopOutcome::StoppedAndWritten) {
    // Both buttons are disabled so that no second stop or pause is requested while the first stop
    // is being carried out. The engine's setGenerating hook is queued, so its unsetCursor cannot
    // slip in between the engine's return and setCursor here.
    collect_->PauseButton()->setEnabled(false);
    collect_->StopButton()->setEnabled(false);
    setCursor(Qt::BusyCursor);
  }
}

// The end of a run also takes down a block notice that no longer has anything to resume, and
// clears the busy cursor StopCommand may have set.
void MainWindow::SetGenerating(bool generating) {
  collect_->SetGenerating(generating);
  if (!generating && blockNotice_) blockNotice_->hide();
  if (!generating) unsetCursor();
}

// Stores the shift, then passes it to the palette, the banner, the header strip and the button
// icons. The sliders are not moved, so after a call from elsewhere the next slider change starts
// again from their old positions.
void MainWindow::ApplySkin(const SkinShift& shift) {
  skin_ = shift;
  setPalette(SkinPaletteFor(shift));
  banner_->SetSkin(shift);
  if (auto* strip = findChild<HeaderStrip*>()) strip->SetSkin(shift);
  const QColor glyphColour = SkinAccent(shift);
  for (QToolButton* button : headerButtons_) {
    if (button != nullptr) button->setIcon(HeaderIcon(button->property("glyph").toString(), glyphColour));
  }
}

// Reads all three sliders whichever one moved, because a skin is always applied as a whole.
void MainWindow::OnSliderReleased() {
  ApplySkin(SkinShift{hue_->value() - kHueSliderOffset, saturation_->value() - kPercentSliderOffset,
                      brightness_->value() - kPercentSliderOffset});
}

void MainWindow::BuildTrayIcon() {
  // Must precede the tray icon, which takes its picture from windowIcon().
  setWindowIcon(WindowIcon());
  systemMenu_ = new QMenu(QStringLiteral("系统菜单"), this);
  systemMenu_->setObjectName(QStringLiteral("systemMenu"));
  QAction* quit = systemMenu_->addAction(QStringLiteral("退出程序"), this, &MainWindow::RequestExit);
  quit->setObjectName(QStringLiteral("quitProgram"));
  tray_ = new QSystemTrayIcon(windowIcon(), this);
  tray_->setObjectName(QStringLiteral("trayIcon"));
  tray_->setToolTip(windowTitle().left(127));
  // The right button opens the context menu; the platform shows it.
  tray_->setContextMenu(systemMenu_);
  // StatusNotifier desktops (KDE Plasma, GNOME's AppIndicator) only ever send Trigger; a
  // window hidden by its close box must come back there too.
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // Where a platform reports both reasons for one double-click, ShowFromTray runs twice, and the
    // second call changes nothing.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) ShowFromTray();
  });
  // Shown whether or not a notification area exists now: Qt adds the icon when one appears
  // (also when the desktop's panel restarts).
  tray_->show();
}

// showNormal undoes both hiding and minimising, but does not by itself bring a window that is
// already visible to the front.
void MainWindow::ShowFromTray() {
  showNormal();
  raise();
  activateWindow();
}

// A supplied dialog replaces the whole built-in path, including the SaveLogin call at its end.
void MainWindow::OpenLoginBrowser() {
  if (dialogs_.openLoginBrowser) {
    dialogs_.openLoginBrowser(this, startup_.deployment->loginPageAddress);
    return;
  }
  const login::LoginRequest request = login::LoginRequestFor(*startup_.deployment);
  // The window gets a pointer to the local `request`, which stays valid because exec() blocks
  // until the window is closed.
  LoginBrowserWindow window(startup_.deployment->loginPageAddress, this, WebBrowserBuilt(), &request);
  window.exec();
  SaveLogin();
}

// An empty string from login::SaveLogin means success. A failure only adds a line to the log,
// converted to GBK as log lines are, and does not interrupt the caller.
void MainWindow::SaveLogin() {
  if (const std::string problem = login::SaveLogin(startup_.programFolder); !problem.empty()) {
    log_.AppendLogLine(text::Utf8ToGbk(problem));
  }
}

// Clears the browser's cookies as well as the saved login. Each problem gets its own log line, and
// the success line appears only if there was none.
void MainWindow::Logout() {
  ForgetBrowserCookies();
  const std::vector<std::string> problems = login::Logout(startup_.programFolder);
  for (const std::string& problem : problems) log_.AppendLogLine(text::Utf8ToGbk(problem));
  if (problems.empty()) log_.AppendLogLine(text::Utf8ToGbk("已退出登录：保存的登录和浏览器资料已删除。"));
}

// A QPointer turns null when its window is deleted, so this is null before the first report and
// after the window's destruction.
CompletionReportWindow* MainWindow::Report() const { return report_.data(); }

BlockNoticeWindow* MainWindow::BlockNotice() const { return blockNotice_.data(); }

void MainWindow::OpenCompletionReport() {
  if (report_) report_->close();  // one report at a time: the newest run's
  const app::DeploymentSettings& deployment = *startup_.deployment;
  report_ = new CompletionReportWindow(pendingReport_, deployment.failureHelpAddress, deployment.uploadTutorialAddress,
                                       dialogs_, this);
  report_->show();
}

// Only emits a signal; ending the program is left to whoever is connected to it. Without a
// confirmation dialog the request has no effect.
void MainWindow::RequestExit() {
  if (dialogs_.confirmExit && dialogs_.confirmExit(this)) emit exitConfirmed();
}

// The event is ignored in both cases, so Qt never closes the window itself. A missing
// `trayAvailable` hook counts as no notification area.
void MainWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (dialogs_.trayAvailable && dialogs_.trayAvailable()) {
    hide();
    return;
  }
  RequestExit();
}

}  // namespace pelgrane::ui
