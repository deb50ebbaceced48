#pragma once
// What the window tests share: a program folder with two key pairs and deployment settings
// that point at a test world, dialogs answered by the test, and the real main window built on
// them the way start-up builds it (without the splash).
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/notice.h"
#include "ui/main_window.h"
#include "ui/window_dialogs.h"
#include "world/test_world.h"

namespace pelgrane::ui::testing {

// QTest::qExec with the log in a file that is printed to stdout afterwards (unless the
// arguments choose an output with -o): Qt on Windows sends a log meant for stdout to the
// debugger when the program has no console window, as under CTest. `arguments` start with the
// program name.
int ExecWithPrintedLog(QObject& test, std::vector<char*> arguments, const std::string& name);

// A path as the window shows it and takes it from a dialog: UTF-8 through the core's form.
QString PathText(const std::filesystem::path& path);

// A fresh program folder, removed with the object.
class TestHome {
 public:
  // `taobaoItemHost` may be a test world's "127.0.0.1:PORT"; `caFile` its CA. `moreEndpoints`
  // holds further "key=value" lines of the [endpoints] section.
  explicit TestHome(const std::string& taobaoItemHost = "item.taobao.test", const std::string& caFile = "",
                    const std::string& latestVersion = "", const std::string& moreEndpoints = "",
                    const std::string& credentials = "key0012 secretA\nkey0034 secretB\n");
  ~TestHome();
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path OptionsFile() const { return path_ / "options" / "options.ini"; }

 private:
  std::filesystem::path path_;
};

// Dialog answers queued by the test, and a record of what the window showed.
struct ScriptedDialogs {
  QStringList openListAnswers;
  QStringList saveListAnswers;
  QStringList packageFileAnswers;
  std::vector<app::Notice> notices;
  std::vector<QUrl> openedUrls;
  std::vector<PackageCheckView> packageChecks;
  int saveListAsked = 0;
  int exitAsked = 0;
  bool exitAnswer = false;
  bool trayAvailable = false;  // the offscreen desktop has no notification area
  std::optional<collect::PageRange> pageRangeAnswer;
  engine::StopAnswer stopAnswer = engine::StopAnswer::Cancel;
  engine::JournalAnswer journalAnswer = engine::JournalAnswer::Refuse;
  std::vector<engine::JournalFound> journalsFound;

  // Functions that read and write this object; it must outlive the window.
  WindowDialogs Dialogs();
};

// The real main window over `home`, settings loaded; null (with a test failure) when start-up fails.
std::unique_ptr<MainWindow> MakeWindow(const TestHome& home, const WindowDialogs& dialogs);

// The demo program folder scripts/run.sh prepares, in `home`: every host on `world` (which
// serves the demo shop, world::AddDemoShop), its CA trusted, the demo key pairs.
void MakeDemoHome(const TestHome& home, const world::TestWorld& world);
// An item list file of the demo shop's first `count` items, rows as its listing shows them.
void WriteDemoShopList(const std::filesystem::path& file, const world::TestWorld& world, std::size_t count);

// The window's control of that object name; the test program stops when there is none (a
// renamed control must not pass as a missing one).
template <typename Widget>
Widget* FindControl(MainWindow& window, const char* name) {
  auto* widget = window.findChild<Widget*>(QLatin1String(name));
  if (widget == nullptr) qFatal("no control %s", name);
  return widget;
}

// GBK bytes for a UTF-8 literal, and the reverse.
std::string G(const char* utf8);
QString Q(const std::string& gbk);

// The notice texts as UTF-8, for failure messages.
QString NoticeTexts(const std::vector<app::Notice>& notices);

}  // namespace pelgrane::ui::testing
