#pragma once
// What `pelgrane` takes on its command line: an item list to import and a package to write, so
// that a script (the demo among them) opens the window ready for "生成数据包". Parsed before the
// application exists, so `--help` needs no display; the files themselves are read only once the
// window is up, where a problem is a message box like the one "导入列表" or "更改" would show.
#include <QString>
#include <QStringList>
#include <filesystem>

namespace pelgrane::ui {

struct LaunchOptions {
  QString listFile;     // --list FILE.txt, absolute: imported as "导入列表" imports it
  QString packageFile;  // --out FILE.csv, absolute, ".csv" added as pelgrane-cli adds it
};

struct LaunchParse {
  LaunchOptions options;
  bool showHelp = false;
  bool showVersion = false;
  QString error;  // a bad option or argument, named; the program says it and exits with 2
};

// `arguments` without the program name; relative paths are taken from `workingFolder`.
LaunchParse ParseLaunchOptions(const QStringList& arguments, const std::filesystem::path& workingFolder);

// The `--help` text: synopsis, every option with an example.
QString LaunchHelpText();

}  // namespace pelgrane::ui
