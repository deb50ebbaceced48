// One Qt Test program for the window; each test class is registered under its name and CTest
// runs one class per test: `ui_tests ClassName [Qt Test options]`.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "net/wait_hook.h"
#include "ui/event_loop_wait.h"
#include "ui/web_browser.h"
#include "ui_test_registry.h"

int main(int argc, char** argv) {
  pelgrane::ui::PrepareWebEngine();
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
  pelgrane::net::ScopedWaitHook waitHook(pelgrane::ui::EventLoopWaitHook());

  auto& registry = pelgrane::ui::testing::TestRegistry();
  if (argc < 2) {
    int status = 0;
    for (auto& [name, make] : registry) {
      auto test = make();
      status |= QTest::qExec(test.get(), 1, argv);
    }
    return status;
  }
  const auto found = registry.find(argv[1]);
  if (found == registry.end()) {
    std::fprintf(stderr, "no test class %s\n", argv[1]);
    return 2;
  }
  auto test = found->second();
  // Qt Test sees the program name and the options after the class name.
  std::vector<char*> arguments(argv + 1, argv + argc);
  arguments[0] = argv[0];
  // Qt on Windows sends a test log meant for stdout to the debugger when the program has no
  // console window (a pipe, as under CTest), so the log goes to a file that is then printed.
  const bool ownLog = std::none_of(arguments.begin(), arguments.end(), [](const char* a) { return std::strcmp(a, "-o") == 0; });
  std::string logOption;
  const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                    ("pelgrane-ui-log-" + std::string(argv[1]) + "-" +
                                     std::to_string(QCoreApplication::applicationPid()) + ".txt");
  if (ownLog) {
    logOption = log.string() + ",txt";
    arguments.push_back(const_cast<char*>("-o"));
    arguments.push_back(logOption.data());
  }
  const int status = QTest::qExec(test.get(), static_cast<int>(arguments.size()), arguments.data());
  if (ownLog) {
    std::ifstream text(log, std::ios::binary);
    std::cout << text.rdbuf() << std::flush;
    text.close();
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
  }
  return status;
}
