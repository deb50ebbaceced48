/*
 * Takes the program from launch to a shown main window in a fixed order, with a splash reporting
 * the progress. The network is set up first; the core's start then either ends the sequence with
 * an empty result or supplies the settings the main window is built from. The saved login is
 * loaded before that window exists, and the launch options are applied last, to the window already
 * on screen. Problems that do not stop the start go to stderr.
 */
#include "ui/desktop_startup.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "app/startup.h"
#include "app/version_check.h"
#include "login/saved_login.h"
#include "net/network_setup.h"
#include "platform/processor_affinity.h"
#include "ui/collect_tab.h"
#include "ui/qt_text.h"
#include "ui/splash_window.h"

namespace pelgrane::ui {
namespace {

// The steps in between block this thread, so new splash text appears only once events are
// processed here. User input stays queued.
void LetSplashPaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// A local loop instead of a sleep, so windows keep repainting during the wait.
void Pause(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

DesktopStart StartDesktop(const std::filesystem::path& programFolder, const WindowDialogs& dialogs,
                          const LaunchOptions& launch) {
  net::InitializeNetwork();
  SplashWindow splash;
  splash.show();
  splash.SetStatus(QStringLiteral("正在连接服务器--"));
  LetSplashPaint();

  // Deployment settings, the options file and the credential list.
  app::StartupResult startup = app::StartCore(programFolder);
  for (const std::string& problem : startup.problems) std::fprintf(stderr, "pelgrane: %s\n", problem.c_str());
  splash.SetStatus(QStringLiteral("正在加载预定信息--"));
  splash.SetProgress(65);
  LetSplashPaint();
  if (startup.failure) {
    splash.SetStatus(FromGbk(startup.failure->text));
    LetSplashPaint();
    if (dialogs.showNotice) dialogs.showNotice(&splash, *startup.failure);
    // The empty result carries a null window, which the caller has to test for.
    return {};
  }
  // Dereferenced only after the failure test above; the reference points into the local startup
  // result.
  const app::DeploymentSettings& deployment = *startup.deployment;
  // An unreadable certificate file costs a warning, not the start.
  if (!deployment.caFile.empty() && !net::SetExtraCaFile(deployment.caFile)) {
    std::fprintf(stderr, "pelgrane: caFile %s holds no readable certificate; using the system store only\n",
                 deployment.caFile.c_str());
  }

  // The login saved by an earlier start or by pelgrane-cli --login.
  for (const std::string& problem : login::LoadSavedLogin(programFolder)) {
    std::fprintf(stderr, "pelgrane: %s\n", problem.c_str());
  }

  DesktopStart start;
  start.window = std::make_unique<MainWindow>(startup, dialogs);
  splash.SetProgress(85);
  LetSplashPaint();
  start.window->LoadSettings();
  splash.SetProgress(100);
  LetSplashPaint();
  Pause(300);
  splash.close();
  start.window->show();

  // Every thread, the workers started later included, shares the first processor.
  if (!platform::BindProcessToFirstProcessor())
    std::fprintf(stderr, "pelgrane: could not bind to the first processor\n");
  if (const auto notice = app::CheckLatestVersion(deployment.latestVersion)) {
    if (dialogs.showNotice) dialogs.showNotice(start.window.get(), *notice);
  }

  // The window ready to run: only a failure is a message box (the rows show the import).
  if (!launch.listFile.isEmpty()) start.window->Collect()->ImportListFile(launch.listFile, false);
  if (!launch.packageFile.isEmpty()) start.window->Collect()->SetSavePath(launch.packageFile);
  return start;
}

}  // namespace pelgrane::ui
