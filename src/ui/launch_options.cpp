/*
 * Turns the command-line words into absolute paths or a single error text, and holds the help
 * text. Parsing stops at the first problem, so a result with an error may have its other fields
 * only partly filled; callers test the error first.
 */
#include "ui/launch_options.h"

#include <QCommandLineParser>

#include "app/out_path.h"
#include "platform/utf8_path.h"
#include "ui/qt_text.h"

namespace pelgrane::ui {
namespace {

const QString kListName = QStringLiteral("list");
const QString kOutName = QStringLiteral("out");

}  // namespace

QString LaunchHelpText() {
  // The usage lines must stay ahead of the first blank line: after a bad option, main prints only
  // the text up to there.
  return QStringLiteral(
      "usage: pelgrane [--list FILE.txt] [--out FILE.csv]\n"
      "       pelgrane --help | --version\n"
      "\n"
      "Opens the Pelgrane window on the program folder ($PELGRANE_HOME, else\n"
      "~/.local/share/pelgrane). The options prepare it for \"生成数据包\":\n"
      "\n"
      "  --list FILE.txt  Import this item list into the job list, as \"导入列表\" does\n"
      "                   (pelgrane-cli --export-list writes one).\n"
      "                   Example: --list ~/shop-items.txt\n"
      "  --out FILE.csv   The package to write, as \"更改\" sets it; \".csv\" is added to\n"
      "                   a file name without a dot. Check it after the run with the\n"
      "                   report's \"检查数据包\" or pelgrane-cli --check FILE.csv.\n"
      "                   Example: --out ~/packages/shop.csv\n"
      "  --help           Print this text and exit.\n"
      "  --version        Print the version and exit.\n"
      "\n"
      "A list file that cannot be read, or a package path without a file name, is\n"
      "reported in a message box once the window is open. A bad option exits with 2.\n");
}

LaunchParse ParseLaunchOptions(const QStringList& arguments, const std::filesystem::path& workingFolder) {
  QCommandLineParser parser;
  // Reads "-list" as "--list" instead of as the four short options l, i, s and t.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption list(kListName, QString(), QStringLiteral("FILE.txt"));
  const QCommandLineOption out(kOutName, QString(), QStringLiteral("FILE.csv"));
  const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
  const QCommandLineOption version(QStringLiteral("version"));
  parser.addOptions({list, out, help, version});

  LaunchParse result;
  // parse() skips the first entry as the program name, so one is put in front. Unlike process(),
  // it reports errors to the caller instead of ending the program.
  if (!parser.parse(QStringList{QStringLiteral("pelgrane")} + arguments)) {
    result.error = parser.errorText();
    return result;
  }
  if (!parser.positionalArguments().isEmpty()) {
    result.error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front());
    return result;
  }
  result.showHelp = parser.isSet(help);
  result.showVersion = parser.isSet(version);
  // A repeated option counts with its last value, as with pelgrane-cli.
  if (parser.isSet(list)) {
    const QString typed = parser.values(list).back();
    // "--list=" counts as set but has an empty value, which would otherwise resolve to the working
    // folder itself.
    if (typed.isEmpty()) {
      result.error = QStringLiteral("--list: give the item list file");
      return result;
    }
    const std::filesystem::path file = platform::PathFromUtf8(ToPath(typed));
    // "../a.txt" from /home/u/work becomes /home/u/a.txt. The normalisation works on the text
    // alone, so the file need not exist and links are not followed.
    result.options.listFile =
        FromPath(platform::Utf8FromPath((file.is_absolute() ? file : workingFolder / file).lexically_normal()));
  }
  if (parser.isSet(out)) {
    const QString typed = parser.values(out).back();
    if (typed.isEmpty()) {
      result.error = QStringLiteral("--out: give the package file");
      return result;
    }
    // The working folder is passed along so that a relative package path can be resolved against
    // it too.
    result.options.packageFile = FromPath(app::OutPathAsChosen(ToPath(typed), workingFolder));
  }
  return result;
}

}  // namespace pelgrane::ui
