/*
 * Prepares the temporary program folders the window tests run on, turns a test's scripted answers
 * into the functions a window calls for its dialogs, and starts the core and the main window over
 * such a folder. A test creates a TestHome, may replace its files with MakeDemoHome, and then
 * calls MakeWindow. The dialog functions point back at their ScriptedDialogs, so the test and the
 * window share its answers and records. G and Q convert between the core's GBK and the tests'
 * UTF-8 and QString.
 */
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/startup.h"
#include "collect/list_file.h"
#include "platform/utf8_path.h"
#include "support/owner_only_file.h"
#include "support/unique_temp_folder.h"
#include "text/charset.h"
#include "ui/qt_text.h"
#include "world/demo_shop.h"

namespace pelgrane::ui::testing {

int ExecWithPrintedLog(QObject& test, std::vector<char*> arguments, const std::string& name) {
  // When the caller has passed "-o", the arguments go through untouched and nothing is printed or
  // removed here.
  const bool ownLog =
      std::none_of(arguments.begin(), arguments.end(), [](const char* a) { return std::strcmp(a, "-o") == 0; });
  // The process id keeps two runs of the same class at the same time from writing one log.
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() /
      ("pelgrane-ui-log-" + name + "-" + std::to_string(QCoreApplication::applicationPid()) + ".txt");
  // The argument list holds a raw pointer into this string, so it must stay alive and unchanged
  // until qExec returns. The ",txt" suffix selects Qt Test's plain text format.
  std::string logOption = log.string() + ",txt";
  if (ownLog) {
    arguments.push_back(const_cast<char*>("-o"));
    arguments.push_back(logOption.data());
  }
  const int status = QTest::qExec(&test, static_cast<int>(arguments.size()), arguments.data());
  if (ownLog) {
    {
      std::ifstream text(log, std::ios::binary);
      std::cout << text.rdbuf() << std::flush;
    }
    // The inner scope has closed the log by now, as Windows does not remove a file that is open. A
    // failed removal leaves the test status as it is.
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
  }
  return status;
}

QString PathText(const std::filesystem::path& path) { return FromPath(platform::Utf8FromPath(path)); }

TestHome::TestHome(const std::string& taobaoItemHost, const std::string& caFile, const std::string& latestVersion,
                   const std::string& moreEndpoints, const std::string& credentials) {
  path_ = pelgrane::testing::MakeUniqueTempFolder("pelgrane-ui-");
  { std::ofstream(path_ / "credentials", std::ios::binary) << credentials; }
  if (!pelgrane::testing::MakeOwnerOnly(path_ / "credentials")) qFatal("cannot make the credentials file private");
  std::ofstream deployment(path_ / "deployment.ini", std::ios::binary);
  // `moreEndpoints` is written directly before "[network]", so a value that is not empty must end
  // with a line break; otherwise the section header would join its last line.
  deployment << "[endpoints]\ntaobaoItemHost=" << taobaoItemHost << "\ntmallDetailHost=detail.tmall.test\n"
             << moreEndpoints << "[network]\ncaFile=" << caFile << "\n[update]\nlatestVersion=" << latestVersion
             << "\n";
}

TestHome::~TestHome() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

WindowDialogs ScriptedDialogs::Dialogs() {
  WindowDialogs dialogs;
  // Answers are taken from the front, one per call. An empty queue gives a null string, which is
  // also what QFileDialog returns when the user cancels.
  dialogs.openListFile = [this](QWidget*) {
    return openListAnswers.isEmpty() ? QString() : openListAnswers.takeFirst();
  };
  dialogs.saveListFile = [this](QWidget*) {
    // Counted even when no answer is queued, so a test can tell that the window asked.
    ++saveListAsked;
    return saveListAnswers.isEmpty() ? QString() : saveListAnswers.takeFirst();
  };
  dialogs.choosePackageFile = [this](QWidget*) {
    return packageFileAnswers.isEmpty() ? QString() : packageFileAnswers.takeFirst();
  };
  dialogs.showNotice = [this](QWidget*, const app::Notice& notice) { notices.push_back(notice); };
  // The answer is read when the window asks, so a test may change it after building the window.
  // Unlike the queued file names it is not used up.
  dialogs.askPageRange = [this](QWidget*, int) { return pageRangeAnswer; };
  dialogs.askStop = [this](QWidget*) { return stopAnswer; };
  dialogs.askJournal = [this](QWidget*, const engine::JournalFound& found) {
    journalsFound.push_back(found);
    return journalAnswer;
  };
  dialogs.confirmExit = [this](QWidget*) {
    ++exitAsked;
    return exitAnswer;
  };
  dialogs.showPackageCheck = [this](QWidget*, const PackageCheckView& view) { packageChecks.push_back(view); };
  dialogs.trayAvailable = [this] { return trayAvailable; };
  dialogs.openUrl = [this](const QUrl& url) {
    openedUrls.push_back(url);
    return true;
  };
  return dialogs;
}

std::unique_ptr<MainWindow> MakeWindow(const TestHome& home, const WindowDialogs& dialogs) {
  app::StartupResult startup = app::StartCore(home.Path());
  if (startup.failure) {
    // qFail records the failure but does not leave the test; the null result lets the caller's
    // QVERIFY do that.
    QTest::qFail("start-up failed", __FILE__, __LINE__);
    return nullptr;
  }
  auto window = std::make_unique<MainWindow>(startup, dialogs);
  window->LoadSettings();
  return window;
}

// Call this before MakeWindow, because it replaces the deployment settings and credentials that
// TestHome wrote.
void MakeDemoHome(const TestHome& home, const world::TestWorld& world) {
  std::ofstream(home.Path() / "deployment.ini", std::ios::binary | std::ios::trunc)
      << world::DemoDeploymentSettings(world);
  std::ofstream(home.Path() / "credentials", std::ios::binary | std::ios::trunc) << world::kDemoCredentials;
  if (!pelgrane::testing::MakeOwnerOnly(home.Path() / "credentials"))
    qFatal("cannot make the credentials file private");
}

void WriteDemoShopList(const std::filesystem::path& file, const world::TestWorld& world, std::size_t count) {
  std::vector<collect::JobRow> rows;
  for (const world::DemoItem& item : world::DemoItems()) {
    // A `count` above the number of demo items simply gives all of them.
    if (rows.size() == count) break;
    // The price follows the row's position: the first row gets "10.00", the second "11.00".
    rows.push_back({"Pelgrane demo " + item.id, std::to_string(10 + rows.size()) + ".00",
                    "http://" + world.HttpHost() + world::kDemoItemPath + "?id=" + item.id, item.id});
  }
  std::ofstream(file, std::ios::binary) << collect::ComposeListText(rows);
}

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

QString Q(const std::string& gbk) { return FromGbk(gbk); }

QString NoticeTexts(const std::vector<app::Notice>& notices) {
  QStringList texts;
  for (const app::Notice& notice : notices)
    texts << FromGbk(notice.title) + QStringLiteral(": ") + FromGbk(notice.text);
  // Two notices come out as "title: text | title: text"; an empty list gives an empty string.
  return texts.join(QStringLiteral(" | "));
}

}  // namespace pelgrane::ui::testing
