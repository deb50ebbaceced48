// window_stall: the real main window (offscreen) runs N items against the loopback world at a
// fixed latency, then "检查数据包" on the package; a second run is stopped with "停止" → "是"
// half-way and its package checked too. For each phase it prints the wall time and the longest
// gap between two ticks of a 5 ms timer on the window thread (the longest stall of the window's
// event loop). See bench/README.md.
//   window_stall [--set basic|mixed] [--items N] [--latency MS] [--fixtures DIR]
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/startup.h"
#include "bench_world.h"
#include "net/wait_hook.h"
#include "stall_meter.h"
#include "ui/collect_tab.h"
#include "ui/completion_report_window.h"
#include "ui/event_loop_wait.h"
#include "ui/job_list_view.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/web_browser.h"

namespace fs = std::filesystem;
using pelgrane::bench::BenchWorld;
using pelgrane::bench::ItemSet;
using pelgrane::bench::StallMeter;
using pelgrane::ui::MainWindow;

namespace {

struct Options : pelgrane::bench::RunOptions {
  Options() : RunOptions{ItemSet::Mixed, 1000, 0, PELGRANE_FIXTURES} {}
};

int Usage(const char* message) {
  std::fprintf(
      stderr, "window_stall: %s\nusage: window_stall [--set basic|mixed] [--items N] [--latency MS] [--fixtures DIR]\n",
      message);
  return 2;
}

void WriteFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Lets the event loop run until `done` holds (polled every 20 ms) or `seconds` pass.
bool RunUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || clock.elapsed() > seconds * 1000LL) loop.quit();
  });
  poll.start();
  if (!done()) loop.exec();
  return done();
}

// One measured phase: `start` on the window thread, then the event loop until `done`.
void Phase(const char* name, StallMeter& meter, const std::function<void()>& start, const std::function<bool()>& done) {
  meter.Reset();
  QElapsedTimer clock;
  clock.start();
  start();
  const bool finished = RunUntil(done, 600);
  const qint64 elapsed = clock.elapsed();
  // One more tick, so that a stall inside `start` itself (work done on the window thread
  // before it returns) is measured too.
  const long ticks = meter.Ticks();
  RunUntil([&] { return meter.Ticks() > ticks; }, 5);
  std::printf("  %-22s %8.3f s   longest stall %7.1f ms (ending at %.0f ms)   stalls over 100 ms %d   ticks %ld%s\n",
              name, elapsed / 1000.0, meter.LongestGapMs(), meter.LongestGapEndMs(), meter.GapsOver100Ms(),
              meter.Ticks(), finished ? "" : "   (TIMED OUT)");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::string problem = pelgrane::bench::ReadRunOptions(argc, argv, options); !problem.empty()) {
    return Usage(problem.c_str());
  }
  if (options.items < 2 || options.items > 1000) return Usage("--items takes 2 to 1000");
  if (options.latencyMs < 0) return Usage("--latency takes a positive number");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  pelgrane::ui::PrepareWebEngine();
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  pelgrane::net::ScopedWaitHook waitHook(pelgrane::ui::EventLoopWaitHook());

  std::string pattern = (fs::temp_directory_path() / "pelgrane-window-stall-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return Usage("cannot make a temporary folder");
  const fs::path folder = pattern;
  const fs::path home = folder / "home";
  fs::create_directories(home);
  int status = 0;
  {
    BenchWorld bench(options.set, options.items, options.fixtures);
    bench.world().SetLatency(std::chrono::milliseconds(options.latencyMs));
    WriteFile(home / "deployment.ini", bench.DeploymentText());
    WriteFile(home / "credentials", bench.CredentialsText());
    ::chmod((home / "credentials").c_str(), 0600);
    const fs::path list = folder / "items.txt";
    WriteFile(list, bench.ListText());

    const pelgrane::app::StartupResult startup = pelgrane::app::StartCore(home);
    if (startup.failure) {
      std::fprintf(stderr, "window_stall: start-up failed\n");
      return 1;
    }
    int checks = 0;
    pelgrane::ui::WindowDialogs dialogs;
    dialogs.askStop = [](QWidget*) { return pelgrane::engine::StopAnswer::Yes; };
    dialogs.showPackageCheck = [&checks](QWidget*, const pelgrane::ui::PackageCheckView& view) {
      ++checks;
      std::printf("  check: %s\n", qPrintable(view.summary));
    };
    dialogs.showNotice = [](QWidget*, const pelgrane::app::Notice& notice) {
      std::printf("  notice: %s\n", qPrintable(pelgrane::ui::FromGbk(notice.text)));
    };
    dialogs.trayAvailable = [] { return false; };
    dialogs.confirmExit = [](QWidget*) { return false; };
    dialogs.openUrl = [](const QUrl&) { return true; };

    MainWindow window(startup, dialogs);
    window.LoadSettings();
    window.show();
    pelgrane::ui::CollectTab* tab = window.Collect();
    StallMeter meter;
    RunUntil([] { return false; }, 1);  // the window painted once

    std::printf("window_stall: %d %s items, latency %d ms, offscreen window\n", options.items,
                options.set == ItemSet::Basic ? "basic" : "mixed", options.latencyMs);
    // The machine's own noise: the window with nothing to do.
    QElapsedTimer quiet;
    Phase(
        "idle window, 2 s", meter, [&] { quiet.start(); }, [&] { return quiet.elapsed() >= 2000; });
    const auto idle = [&] { return window.Report() != nullptr && tab->GenerateButton()->isEnabled(); };
    const auto checkButton = [&] { return window.Report()->CheckButton(); };

    for (int pass = 1; pass <= 2; ++pass) {
      std::printf("pass %d%s\n", pass, pass == 1 ? ": whole run" : ": stopped half-way with 停止 → 是");
      if (window.Report() != nullptr) window.Report()->close();
      RunUntil([&] { return window.Report() == nullptr; }, 5);
      Phase(
          "import list", meter, [&] { tab->ImportListFile(pelgrane::ui::FromPath(list.string()), false); },
          [&] { return tab->ListView()->model()->rowCount() == options.items; });
      tab->SetSavePath(pelgrane::ui::FromPath((folder / ("package" + std::to_string(pass) + ".csv")).string()));
      if (pass == 1) {
        Phase(
            "run to the report", meter, [&] { tab->GenerateButton()->click(); }, idle);
      } else {
        Phase(
            "run to half-way", meter, [&] { tab->GenerateButton()->click(); },
            [&] { return window.Jobs().SelectedRows().size() * 2 >= static_cast<std::size_t>(options.items); });
        Phase(
            "stop (yes) to report", meter, [&] { tab->StopButton()->click(); }, idle);
      }
      if (window.Report() == nullptr || !checkButton()->isVisible()) {
        std::fprintf(stderr, "window_stall: no package was written in pass %d\n", pass);
        status = 1;
        break;
      }
      const int before = checks;
      Phase(
          "check package", meter, [&] { checkButton()->click(); }, [&] { return checks > before; });
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
