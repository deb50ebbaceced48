#include "app/save_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app_test_support.h"

namespace pelgrane::app {
namespace {

using testing::G;

struct PathCase {
  std::string chosen;
  std::string box;
  std::string folder;
  std::string baseName;
  bool notice;
};

// The same examples with this machine's separator and with the Windows one.
std::vector<PathCase> CasesFor(char s) {
  const std::string sep(1, s);
  return {
      {sep + "out" + sep + "pkg", sep + "out" + sep + "pkg.csv", sep + "out" + sep, "pkg", false},
      {sep + "out" + sep + "a.b.csv", sep + "out" + sep + "a.b.csv", sep + "out" + sep, "a.b", false},
      {sep + "my.dir" + sep + "pkg", "", sep + "my.dir" + sep, "", true},
      {sep + "out" + sep + ".csv", "", sep + "out" + sep, "", true},
      // Base names of dots only: the picture folder would be the parent or the folder itself.
      {sep + "x" + sep + "...csv", "", sep + "x" + sep, "", true},
      {sep + "x" + sep + "..csv", "", sep + "x" + sep, "", true},
      {sep + "x" + sep + "...", "", sep + "x" + sep, "", true},
      {sep + "x" + sep + "..a.csv", sep + "x" + sep + "..a.csv", sep + "x" + sep, "..a", false},
      {sep + "out" + sep + "包.csv", sep + "out" + sep + "包.csv", sep + "out" + sep, "包", false},
  };
}

TEST(ChooseSavePath, SplitsTheChosenPathIntoFolderAndBaseName) {
  for (char separator : {kNativeSeparator, '\\'}) {
    for (const PathCase& c : CasesFor(separator)) {
      SCOPED_TRACE(c.chosen);
      const SavePathChoice choice = ChooseSavePath(c.chosen, separator);
      EXPECT_EQ(choice.boxText, c.box);
      EXPECT_EQ(choice.packageFolder, c.folder);
      EXPECT_EQ(choice.packageBaseName, c.baseName);
      if (c.notice) {
        EXPECT_EQ(choice.notice, (Notice{G("提示"), G("请检查文件名是否正确！")}));
      } else {
        EXPECT_FALSE(choice.notice.has_value());
      }
    }
  }
}

// With the Windows separator, "/" separates too: Qt's dialogs answer with it on Windows, and a
// path may mix both.
TEST(ChooseSavePath, WindowsTakesSlashesToo) {
  const struct {
    std::string chosen, folder, baseName;
  } cases[] = {
      {"C:/Users/a/out/pkg", "C:/Users/a/out/", "pkg"},
      {"C:\\Users/a\\out/包.csv", "C:\\Users/a\\out/", "包"},
      {"C:/Users\\a/out\\pkg.csv", "C:/Users\\a/out\\", "pkg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    const SavePathChoice choice = ChooseSavePath(c.chosen, '\\');
    EXPECT_EQ(choice.packageFolder, c.folder);
    EXPECT_EQ(choice.packageBaseName, c.baseName);
    EXPECT_FALSE(choice.notice.has_value());
  }
  EXPECT_TRUE(ChooseSavePath("C:/Users/a/out/.csv", '\\').notice.has_value());
}

// Without a separator given, a path as this system writes it is split at its own separator.
TEST(ChooseSavePath, DefaultSeparatorIsTheSystemsOwn) {
  const std::string folder = (std::filesystem::path("out") / "").string();
  const SavePathChoice choice = ChooseSavePath(folder + "pkg");
  EXPECT_EQ(choice.packageFolder, folder);
  EXPECT_EQ(choice.packageBaseName, "pkg");
}

}  // namespace
}  // namespace pelgrane::app
