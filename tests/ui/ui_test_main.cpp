// One Qt Test program for the window; each test class is registered under its name and CTest
// runs one class per test: `ui_tests ClassName [Qt Test options]`.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QTest>
#include <cstdio>
#include <vector>

#include "net/wait_hook.h"
#include "ui/event_loop_wait.h"
#include "ui/web_browser.h"
#include "ui_test_registry.h"
#include "ui_test_support.h"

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
  return pelgrane::ui::testing::ExecWithPrintedLog(*test, arguments, argv[1]);
}
