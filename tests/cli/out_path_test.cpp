#include "app/out_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/save_path.h"

namespace pelgrane::cli {
namespace {

// The --out text as typed, from a working folder whose name holds a dot: ".csv" follows a
// file name without a dot, whatever the folders are called; what the save-path rules then
// make of it.
TEST(OutPath, DotRuleLooksAtTheTypedFileNameOnly) {
  struct Case {
    const char* typed;
    const char* path;      // what goes to the save-path rules
    const char* folder;    // the package folder they derive ("" when refused)
    const char* baseName;  // "" when refused
  };
  const Case cases[] = {
      {"pkg", "/w/my.dir/pkg.csv", "/w/my.dir/", "pkg"},
      {"./pkg", "/w/my.dir/pkg.csv", "/w/my.dir/", "pkg"},
      {"out/pkg", "/w/my.dir/out/pkg.csv", "/w/my.dir/out/", "pkg"},
      {"a.b.csv", "/w/my.dir/a.b.csv", "/w/my.dir/", "a.b"},
      {"pkg.txt", "/w/my.dir/pkg.txt", "/w/my.dir/", "pkg"},
      {"../other.d/pkg", "/w/other.d/pkg.csv", "/w/other.d/", "pkg"},
      {"/abs/x.y/pkg", "/abs/x.y/pkg.csv", "/abs/x.y/", "pkg"},
      {"out/", "/w/my.dir/out/.csv", "/w/my.dir/out/", ""},  // no file name: refused
      {".csv", "/w/my.dir/.csv", "/w/my.dir/", ""},
      // Base names of dots only would put the pictures into the parent folder or loose.
      {"/x/...csv", "/x/...csv", "/x/", ""},
      {"..csv", "/w/my.dir/..csv", "/w/my.dir/", ""},
      {"out/...", "/w/my.dir/out/...", "/w/my.dir/out/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string path = app::OutPathAsChosen(c.typed, "/w/my.dir");
    EXPECT_EQ(path, c.path);
    const app::SavePathChoice choice = app::ChooseSavePath(path, '/');
    EXPECT_EQ(choice.packageFolder, c.folder);
    EXPECT_EQ(choice.packageBaseName, c.baseName);
    EXPECT_EQ(choice.notice.has_value(), std::string(c.baseName).empty());
  }
}

// A path typed with this system's own separator: only its last part is the file name.
TEST(OutPath, FileNameEndsAtTheSystemsSeparator) {
  const std::string typed = (std::filesystem::path("out.d") / "pkg").string();
  EXPECT_EQ(app::OutPathAsChosen(typed, "/w"), "/w/out.d/pkg.csv");
}

}  // namespace
}  // namespace pelgrane::cli
