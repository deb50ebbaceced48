// FindChromiumBrowser on POSIX: the first program of the family, by name order, that PATH's
// absolute folders hold and that may be run.
#include "platform/browser_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace pelgrane::platform {
namespace {

namespace fs = std::filesystem;

// PATH as it was, put back at the end of the test.
class SavedPath {
 public:
  SavedPath() {
    if (const char* path = std::getenv("PATH")) saved_ = path;
  }
  ~SavedPath() {
    if (saved_) {
      ::setenv("PATH", saved_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  SavedPath(const SavedPath&) = delete;
  SavedPath& operator=(const SavedPath&) = delete;

 private:
  std::optional<std::string> saved_;
};

enum class Kind { Program, NotRunnable, Folder };

struct Entry {
  const char* folder;  // a, b or c
  const char* name;
  Kind kind = Kind::Program;
};

// `path` names the folders as {a}, {b}, {c}; {rel} is folder a as a path relative to the
// current folder, which must not be searched.
std::string Expand(std::string path, const fs::path& root) {
  const auto replace = [&](const std::string& mark, const std::string& by) {
    for (std::size_t at; (at = path.find(mark)) != std::string::npos;) path.replace(at, mark.size(), by);
  };
  replace("{rel}", fs::relative(root / "a", fs::current_path()).string());
  for (const char* name : {"a", "b", "c"}) replace(std::string("{") + name + "}", (root / name).string());
  return path;
}

TEST(BrowserProgramTest, SearchesPathInOrderOfNames) {
  const struct {
    const char* name;
    std::vector<Entry> entries;
    const char* path;
    const char* expected;  // folder/name, or "" for none
  } cases[] = {
      {"Chromium", {{"a", "chromium"}}, "{a}", "a/chromium"},
      {"a later folder", {{"b", "google-chrome-stable"}}, "{a}:{b}", "b/google-chrome-stable"},
      {"a file that may not be run",
       {{"a", "microsoft-edge", Kind::NotRunnable}, {"b", "chromium"}},
       "{a}:{b}",
       "b/chromium"},
      {"a folder of the name", {{"a", "google-chrome", Kind::Folder}, {"b", "chromium"}}, "{a}:{b}", "b/chromium"},
      {"a relative folder", {{"a", "microsoft-edge"}, {"b", "chromium"}}, "{rel}:{b}", "b/chromium"},
      {"only a relative folder", {{"a", "microsoft-edge"}}, "{rel}::", ""},
      {"Edge before Chrome before Chromium",
       {{"a", "chromium"}, {"b", "google-chrome"}, {"c", "microsoft-edge"}},
       "{a}:{b}:{c}",
       "c/microsoft-edge"},
      {"Chrome before Chromium", {{"a", "chromium-browser"}, {"b", "google-chrome"}}, "{a}:{b}", "b/google-chrome"},
      {"none", {{"a", "firefox"}}, "{a}", ""},
  };
  SavedPath saved;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder root;
    for (const char* folder : {"a", "b", "c"}) fs::create_directory(root.path() / folder);
    for (const Entry& entry : c.entries) {
      const fs::path file = root.path() / entry.folder / entry.name;
      if (entry.kind == Kind::Folder) {
        fs::create_directory(file);
        continue;
      }
      std::ofstream(file) << "#!/bin/sh\n";
      ASSERT_EQ(::chmod(file.c_str(), entry.kind == Kind::Program ? 0755 : 0644), 0);
    }
    ::setenv("PATH", Expand(c.path, root.path()).c_str(), 1);
    const fs::path expected = *c.expected == '\0' ? fs::path() : root.path() / c.expected;
    EXPECT_EQ(FindChromiumBrowser(), expected);
  }
  ::unsetenv("PATH");
  EXPECT_EQ(FindChromiumBrowser(), fs::path());
}

}  // namespace
}  // namespace pelgrane::platform
