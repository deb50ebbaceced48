// pelgrane: the desktop window. The headless front end on the same core is pelgrane-cli.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <cstdio>
#include <filesystem>

#include "app/version_check.h"
#include "login/saved_login.h"
#include "net/wait_hook.h"
#include "platform/console.h"
#include "platform/folders.h"
#include "ui/desktop_startup.h"
#include "ui/event_loop_wait.h"
#include "ui/launch_options.h"
#include "ui/qt_translations.h"
#include "ui/web_browser.h"

int main(int argc, char** argv) {
  using namespace pelgrane;
  // The options first: --help and a bad option need no display.
  // UTF-8 from the system (Windows: the UTF-16 command line), so any file name survives.
  QStringList arguments;
  for (const std::string& argument : platform::Utf8Arguments(argc, argv)) arguments << QString::fromStdString(argument);
  std::error_code noFolder;
  const ui::LaunchParse launch = ui::ParseLaunchOptions(arguments, std::filesystem::current_path(noFolder));
  if (!launch.error.isEmpty() || launch.showHelp || launch.showVersion) {
    platform::UseStartingConsole();
    platform::PrepareConsoleOutput();
  }
  if (!launch.error.isEmpty()) {
    std::fprintf(stderr, "pelgrane: %s\n%s", launch.error.toUtf8().constData(),
                 ui::LaunchHelpText().section(QStringLiteral("\n\n"), 0, 0).toUtf8().constData());
    std::fprintf(stderr, "\n");
    return 2;
  }
  if (launch.showHelp) {
    std::fputs(ui::LaunchHelpText().toUtf8().constData(), stdout);
    return 0;
  }
  if (launch.showVersion) {
    std::printf("%.*s\n", static_cast<int>(app::kProgramCaption.size()), app::kProgramCaption.data());
    return 0;
  }

  pelgrane::ui::PrepareWebEngine();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelgrane"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPointSize(9);
  QApplication::setFont(font);
  if (ui::InstallQtTranslations(application) == nullptr) {
    std::fprintf(stderr,
                 "pelgrane: Qt's Chinese translations (qtbase_zh_CN) are missing; its own texts stay English\n");
  }

  // Page requests started from the window keep the window running while they wait.
  net::ScopedWaitHook waitHook(ui::EventLoopWaitHook());
  net::ScopedCancelFlag cancel(ui::ProgramEndingFlag());

  const ui::WindowDialogs dialogs = ui::StandardDialogs();
  ui::DesktopStart start = ui::StartDesktop(platform::ProgramFolder(), dialogs, launch.options);
  if (!start.window) return 1;
  // "确 定" ends the program at once, whatever is running.
  QObject::connect(start.window.get(), &ui::MainWindow::exitConfirmed, &application, [] {
    ui::MarkProgramEnding();
    QCoreApplication::exit(0);
  });
  const int status = QApplication::exec();
  start.window.reset();
  if (const std::string problem = login::SaveLogin(platform::ProgramFolder()); !problem.empty()) {
    std::fprintf(stderr, "pelgrane: %s\n", problem.c_str());
  }
  return status;
}
