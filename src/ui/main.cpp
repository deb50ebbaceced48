// pelgrane: the desktop window. The headless front end on the same core is pelgrane-cli.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "app/program_folder.h"
#include "net/wait_hook.h"
#include "ui/desktop_startup.h"
#include "ui/event_loop_wait.h"
#include "ui/web_browser.h"

int main(int argc, char** argv) {
  using namespace pelgrane;
  pelgrane::ui::PrepareWebEngine();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelgrane"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPointSize(9);
  QApplication::setFont(font);

  // Page requests started from the window keep the window running while they wait.
  net::ScopedWaitHook waitHook(ui::EventLoopWaitHook());
  net::ScopedCancelFlag cancel(ui::ProgramEndingFlag());

  const ui::WindowDialogs dialogs = ui::StandardDialogs();
  ui::DesktopStart start = ui::StartDesktop(app::ProgramFolder(), dialogs);
  if (!start.window) return 1;
  // "确 定" ends the program at once, whatever is running.
  QObject::connect(start.window.get(), &ui::MainWindow::exitConfirmed, &application, [] {
    ui::MarkProgramEnding();
    QCoreApplication::exit(0);
  });
  const int status = QApplication::exec();
  start.window.reset();
  return status;
}
