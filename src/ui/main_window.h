#pragma once
// The main window "Pelgrane V3.58": header toolbar, banner, the tabs "采集", "配置" and "帮助",
// the right-hand pane, the three colour sliders, the status bar and the "功能菜单" menu. It owns
// the core objects a window session shares (operation log, job list, live options, the engine)
// and wires them the way the command line does: the engine's standard set-up, with the front-end
// hooks queued onto the window thread so that no worker ever waits for it.
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "app/live_options.h"
#include "app/operation_log.h"
#include "app/startup.h"
#include "collect/job_list.h"
#include "engine/download_engine.h"
#include "ui/header_commands.h"
#include "ui/skin_palette.h"
#include "ui/window_dialogs.h"

class QLabel;
class QMenu;
class QSystemTrayIcon;
class QSlider;
class QTabWidget;
class QToolButton;

namespace pelgrane::ui {

class Banner;
class BlockNoticeWindow;
class CompletionReportWindow;
class CollectTab;
class SettingsTab;
class RulesTab;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `startup` comes from app::StartCore and must have succeeded.
  MainWindow(const app::StartupResult& startup, WindowDialogs dialogs, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up step 12: the settings page from the options file.
  void LoadSettings();

  // Header toolbar button n and "功能菜单" entry n (1..6).
  void HeaderCommand(int n);
  // "生成数据包", "暂停"/"继续", "停止".
  void StartGeneration();
  void TogglePause();
  void StopCommand();
  // Idle or generating: the control states of both.
  void SetGenerating(bool generating);
  // "3": the login browser (modal).
  void OpenLoginBrowser();
  // The login kept for the next start (after a login, at a run's end); "退出登录" forgets it.
  void SaveLogin();
  void Logout();
  // A host blocked the run: the notice with "登录" and "继续".
  void ShowBlockNotice(const QString& host);
  BlockNoticeWindow* BlockNotice() const;
  // The hidden report button's command: the report of the run that just ended.
  void OpenCompletionReport();
  // A double-click on the notification icon: the window back in its normal state.
  void ShowFromTray();
  // "退出程序" of "系统菜单", "退出系统" and the close box without a notification area.
  void RequestExit();
  // Recolours the window (the sliders call it on release).
  void ApplySkin(const SkinShift& shift);

  // For tests and automation.
  CollectTab* Collect() const { return collect_; }
  SettingsTab* Settings() const { return settings_; }
  RulesTab* Rules() const { return rules_; }
  QTabWidget* Tabs() const { return tabs_; }
  QToolButton* HeaderButton(int n) const;
  QString BannerText() const;
  std::optional<BannerPicture> BannerPictureShown() const;
  const SkinShift& Skin() const { return skin_; }
  app::OperationLog& Log() { return log_; }
  const app::LiveOptions& Options() const { return options_; }
  collect::JobList& Jobs() { return jobList_; }
  engine::DownloadEngine& Engine() { return *engine_; }
  QSystemTrayIcon* TrayIcon() const { return tray_; }
  QMenu* SystemMenu() const { return systemMenu_; }
  CompletionReportWindow* Report() const;

 signals:
  // "确 定" in the exit confirmation.
  void exitConfirmed();

 protected:
  // Closing hides the window while the notification icon keeps it reachable; on a desktop
  // without a notification area a hidden window could never come back, so it asks the exit
  // question instead.
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildHeader();
  QWidget* BuildBannerRow();
  void BuildMenu();
  void BuildStatusBar();
  void BuildTrayIcon();
  void OnSliderReleased();
  // Queues `work` onto the window thread (the engine's hooks run on workers).
  template <typename Work>
  void Queue(Work work);

  app::StartupResult startup_;
  WindowDialogs dialogs_;
  app::OperationLog log_;
  collect::JobList jobList_;
  app::LiveOptions options_;
  SkinShift skin_;

  QToolButton* headerButtons_[6] = {};
  Banner* banner_ = nullptr;
  QSlider* hue_ = nullptr;
  QSlider* saturation_ = nullptr;
  QSlider* brightness_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  CollectTab* collect_ = nullptr;
  SettingsTab* settings_ = nullptr;
  RulesTab* rules_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* systemMenu_ = nullptr;
  engine::RunReport pendingReport_;
  QPointer<CompletionReportWindow> report_;
  QPointer<BlockNoticeWindow> blockNotice_;

  // Last member: destroyed first, which stops a run and joins its workers before the log and
  // the list they write to go away.
  std::unique_ptr<engine::DownloadEngine> engine_;
};

}  // namespace pelgrane::ui
