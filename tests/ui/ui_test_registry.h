/*
 * Static objects in the test files fill a map from class name to factory, and the test program
 * picks the classes to run from it.
 */
#pragma once
// Test classes register themselves by name for ui_test_main.cpp.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace pelgrane::ui::testing {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

// The local static is built on first use, so registration works in whatever order the test files
// are initialised.
inline std::map<std::string, TestFactory>& TestRegistry() {
  static std::map<std::string, TestFactory> registry;
  return registry;
}

template <typename Test>
struct RegisterTest {
  explicit RegisterTest(const char* name) {
    // The test object is built when the factory is called, not here, where no QApplication exists
    // yet.
    TestRegistry()[name] = [] { return std::make_unique<Test>(); };
  }
};

}  // namespace pelgrane::ui::testing

#define PELGRANE_UI_TEST(Class) static const ::pelgrane::ui::testing::RegisterTest<Class> registered##Class(#Class)
