/*
 * Turns the typed arguments into a ParseResult with the help of a CLI11 app that is built anew for
 * each call. DescribeOptions declares the options once, and both the parser and the option list of
 * --help come from it. During the parse CLI11 writes straight into CliArguments, except for mode,
 * pages and format: these land as checked text in TypedValues and are converted afterwards. CLI11
 * also enforces which options exclude each other, while rules about empty values and the number of
 * addresses are tested by hand at the end. The first failure becomes the single error text.
 */
#include "cli/cli_arguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "app/version_check.h"

namespace pelgrane::cli {

namespace {

// Written by hand, so an option added in DescribeOptions must be added here too. UsageText hands
// it out after a usage error, and SynopsisFormatter puts it at the head of --help.
constexpr char kSynopsis[] =
    "usage: pelgrane-cli [--home DIR] [--mode item|list|shop] [--pages S-E]\n"
    "                    [--list FILE.txt] [--export-list FILE.txt]\n"
    "                    [--format 4|5] [--out FILE.csv] [--resume]\n"
    "                    [--rules FILE.ini] [ADDRESS ...]\n"
    "       pelgrane-cli [--home DIR] [--rules FILE.ini] --check PACKAGE.csv\n"
    "       pelgrane-cli [--home DIR] --login | --logout\n";

constexpr char kDescription[] =
    "Collects Taobao and Tmall item addresses, downloads every item and writes a Taobao\n"
    "Assistant data package (GBK CSV plus a picture folder); or checks a written package.\n"
    "Every operation-log line goes to stdout; the progress bar and errors go to stderr.";

// The statuses are plain text here, while the code returns them as kExit constants. A status that
// changes its value or meaning has to be changed in both places.
constexpr char kFooter[] =
    "Examples:\n"
    "  pelgrane-cli https://item.taobao.com/item.htm?id=520000000000 --out ~/package.csv\n"
    "  pelgrane-cli --mode shop --pages 1-20 https://shop.example.taobao.com/ --export-list shop.txt\n"
    "  pelgrane-cli --list shop.txt --format 4 --out ~/package4.csv\n"
    "  pelgrane-cli --list shop.txt --rules markup.ini --out ~/package.csv\n"
    "  pelgrane-cli --check ~/package.csv\n"
    "  pelgrane-cli --login\n"
    "\n"
    "Exit status: 0 done (package written, list exported, package checked clean);\n"
    "1 nothing written, or --check found faults; 2 usage or start-up error;\n"
    "3 blocked: the run was given up on a block, the finished items written;\n"
    "4 every item failed: the package was written without items.";

// Our synopsis in place of CLI11's one-line usage: it shows the contract's whole shape.
// The value's name alone after each option: which options --check excludes is said once, in
// its own description.
class SynopsisFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override { return kSynopsis; }
  // For --mode this gives " item|list|shop". The addresses have an empty type name but take many
  // values, so they get only " ...".
  std::string make_option_opts(const CLI::Option* option) const override {
    std::string opts;
    if (!option->get_type_name().empty()) opts += " " + option->get_type_name();
    if (option->get_items_expected_max() > 1) opts += " ...";
    return opts;
  }
};

// A validator with our own wording; CLI11 puts the option's name in front of it.
CLI::Validator Accepting(bool (*accepts)(const std::string&), std::string what) {
  // CLI11 adds a validator's description to the option's type name, which make_option_opts prints.
  // The empty last argument keeps it out of the help. The lambda holds copies because the
  // validator is used long after this function has returned.
  return CLI::Validator(
      [accepts, what](std::string& value) {
        // CLI11 takes an empty string as accepted and any other text as the error. With --format 6
        // the text is: "6" is not 4 or 5.
        return accepts(value) ? std::string() : "\"" + value + "\" is not " + what;
      },
      "");
}

// The match is exact and in lower case, so "Shop" is refused.
bool IsMode(const std::string& v) { return v == "item" || v == "list" || v == "shop"; }
bool IsFormat(const std::string& v) { return v == "4" || v == "5"; }
// Uses the same function that later converts the text in ParseCliArguments, so a range accepted
// here cannot fail there.
bool IsPageRange(const std::string& v) { return collect::PageRangeFromArgument(v).has_value(); }

// Texts as typed; turned into the arguments' types once parsing has succeeded.
struct TypedValues {
  // Stays empty when --mode is not given, and the default in CliArguments then holds. The same
  // goes for pages and format.
  std::string mode;
  std::string pages;
  std::string format;
};

// The CLI::App owns the options, so these pointers are valid only as long as the app they came
// from. ParseCliArguments keeps both in one scope.
struct DescribedOptions {
  CLI::Option* check;  // its presence switches the program to checking
  CLI::Option* login;  // --login and --logout take --home alone
  CLI::Option* logout;
  std::vector<CLI::Option*> runOptions;  // what a run takes
};

// CLI11 keeps references to the fields of `a` and `typed` and fills them during the parse. Both
// must therefore stay in place, neither moved nor destroyed, until parsing is over.
DescribedOptions DescribeOptions(CLI::App& app, CliArguments& a, TypedValues& typed) {
  app.formatter(std::make_shared<SynopsisFormatter>());
  app.footer(kFooter);
  // Neither --help nor --version fills a field. CLI11 throws for them, and ParseCliArguments
  // catches that and sets help or version itself.
  app.set_help_flag("-h,--help", "Print this help and exit.");
  app.set_version_flag("--version", std::string(app::kProgramCaption), "Print the version and exit.");
  // Changes the formatter set above, so it has to come after that call; before it, the width would
  // go to the formatter that is replaced.
  app.get_formatter()->column_width(26);

  // CLI11 would otherwise refuse a second value for a single-value option. With this policy
  // "--format 4 --format 5" gives 5.
  const auto last = CLI::MultiOptionPolicy::TakeLast;  // a repeated option: the last one counts
  app.add_option("--home", a.home,
                 "Program folder (settings, deployment.ini,\n"
                 "credentials, rules.ini); default $PELGRANE_HOME,\n"
                 "else ~/.local/share/pelgrane.\n"
                 "Example: --home ~/pelgrane-demo")
      ->type_name("DIR")
      ->multi_option_policy(last);
  CLI::Option* mode = app.add_option("--mode", typed.mode,
                                     "What the addresses are: item pages (item, the\n"
                                     "default), one category page (list) or one shop\n"
                                     "(shop).\n"
                                     "Example: --mode shop https://shop.example.taobao.com/")
                          ->type_name("item|list|shop")
                          ->check(Accepting(IsMode, "item, list or shop"))
                          ->multi_option_policy(last);
  CLI::Option* pages = app.add_option("--pages", typed.pages,
                                      "Result pages to read when a category or shop has\n"
                                      "more than 35; E at most 35 above S.\n"
                                      "Example: --pages 1-20")
                           ->type_name("S-E")
                           ->check(Accepting(IsPageRange, "a page range S-E, for example 1-20"))
                           ->multi_option_policy(last);
  // The file options carry no check, so a path that does not exist passes the parse and comes to
  // light only when the file is used.
  CLI::Option* list = app.add_option("--list", a.listFile,
                                     "Import an item list file (lines title||id||price||\n"
                                     "address, GBK) instead of collecting addresses.\n"
                                     "Example: --list items.txt")
                          ->type_name("FILE.txt")
                          ->multi_option_policy(last);
  CLI::Option* exportList = app.add_option("--export-list", a.exportList,
                                           "Write the collected job list to this file and stop\n"
                                           "there (nothing is downloaded).\n"
                                           "Example: --export-list items.txt")
                                ->type_name("FILE.txt")
                                ->multi_option_policy(last);
  CLI::Option* format = app.add_option("--format", typed.format,
                                       "Package layout: Taobao Assistant 4.x or 5.x;\n"
                                       "default: the settings.\n"
                                       "Example: --format 4")
                            ->type_name("4|5")
                            ->check(Accepting(IsFormat, "4 or 5"))
                            ->multi_option_policy(last);
  CLI::Option* out = app.add_option("--out", a.out,
                                    "Package file; its pictures go into the folder named\n"
                                    "like it, beside it. \".csv\" is added to a name\n"
                                    "without a dot. Default: a new package in\n"
                                    "Korvel生成数据包 on the desktop. Check the package\n"
                                    "afterwards with --check FILE.csv.\n"
                                    "Example: --out ~/package.csv")
                         ->type_name("FILE.csv")
                         ->multi_option_policy(last);
  CLI::Option* resume = app.add_flag("--resume", a.resume,
                                     "Go on with the unfinished run of the same job list\n"
                                     "whose journal (FILE.csv.journal) lies beside --out:\n"
                                     "its finished items are kept, only the others run.\n"
                                     "Without it such a journal stops the run.\n"
                                     "Example: --resume --list items.txt --out ~/package.csv");
  CLI::Option* rules = app.add_option("--rules", a.rules,
                                      "Listing rules (prices, titles, stock, forbidden\n"
                                      "words; INI, UTF-8) applied to every item, each\n"
                                      "change listed in FILE.csv.changes.txt; with --check,\n"
                                      "the title limit and forbidden words it warns about.\n"
                                      "Default: rules.ini in the program folder.\n"
                                      "Example: --rules ~/markup.ini")
                           ->type_name("FILE.ini")
                           ->multi_option_policy(last);
  // A name without dashes makes this a positional option, and the vector behind it takes the
  // values that belong to no option, in the order typed.
  CLI::Option* addresses = app.add_option("ADDRESS", a.addresses,
                                          "One pasted line each: item pages in item mode; the\n"
                                          "one category or shop address in list or shop mode.\n"
                                          "Example: https://item.taobao.com/item.htm?id=520000000000")
                               ->type_name("");
  CLI::Option* login = app.add_flag("--login", a.login,
                                    "Log in to Taobao in your own browser (Edge, Chrome\n"
                                    "or Chromium, or [login] browserProgram of\n"
                                    "deployment.ini) and keep the login for later runs;\n"
                                    "exits once you have logged in or closed the browser.\n"
                                    "Example: --login");
  CLI::Option* logout = app.add_flag("--logout", a.logout,
                                     "Forget the saved login and the browser profile.\n"
                                     "Example: --logout");
  // --home is absent because every form of the command takes it, and --rules because --check takes
  // it as well.
  const std::vector<CLI::Option*> runOptions{mode, pages, list, exportList, format, out, resume, addresses};
  // CLI11 makes an exclusion mutual, so declaring it from one side is enough: "--login --out
  // x.csv" and "--out x.csv --login" both fail.
  for (CLI::Option* option : runOptions) login->excludes(option);
  for (CLI::Option* option : runOptions) logout->excludes(option);
  // Needed separately because --rules is not among runOptions.
  login->excludes(rules);
  logout->excludes(rules);
  login->excludes(logout);
  // Declared last because excludes() needs the options it names to exist already. This is also
  // where --login and --logout are set against --check, which neither of the loops above covers.
  CLI::Option* check = app.add_option("--check", a.checkPackage,
                                      "Check a written package instead of running: header,\n"
                                      "rows, the .tbi and description pictures it names,\n"
                                      "stray pictures, duplicate item ids; each fault with\n"
                                      "its row and column. Exit 0 only for a clean package.\n"
                                      "Warns about titles over the rules' limit and\n"
                                      "forbidden words left (see --rules). Takes no\n"
                                      "other option but --home and --rules.\n"
                                      "Example: --check ~/package.csv")
                           ->type_name("PACKAGE.csv")
                           ->multi_option_policy(last)
                           ->excludes(mode)
                           ->excludes(pages)
                           ->excludes(list)
                           ->excludes(exportList)
                           ->excludes(format)
                           ->excludes(out)
                           ->excludes(resume)
                           ->excludes(addresses)
                           ->excludes(login)
                           ->excludes(logout);
  // The order must follow the members of DescribedOptions. The first three have the same type, so
  // a swap would compile unnoticed.
  return {check, login, logout, runOptions};
}

}  // namespace

// Points to static storage, so the caller may keep it and must not free it.
const char* UsageText() { return kSynopsis; }

// Describes the options to an app that never parses anything. The arguments and typed values exist
// only because DescribeOptions needs fields to bind to.
std::string HelpText() {
  CLI::App app(kDescription, "pelgrane-cli");
  CliArguments arguments;
  TypedValues typed;
  DescribeOptions(app, arguments, typed);
  return app.help();
}

std::string VersionText() { return std::string(app::kProgramCaption) + "\n"; }

ParseResult ParseCliArguments(const std::vector<std::string>& args) {
  ParseResult result;
  // A reference into the result, so CLI11 fills what is returned. After an error some fields may
  // already be set, so callers have to look at `error` before they use the arguments.
  CliArguments& a = result.arguments;
  CLI::App app(kDescription, "pelgrane-cli");
  TypedValues typed;
  const DescribedOptions options = DescribeOptions(app, a, typed);
  const CLI::Option* check = options.check;
  // {"--mode", "shop", "X"} becomes {"X", "shop", "--mode"}, and CLI11 takes its entries from the
  // back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    // CallForHelp and CallForVersion derive from ParseError, so their handlers must stand before
    // the general one. Otherwise --help would come back as a usage error.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    a.help = true;
    return result;
  } catch (const CLI::CallForVersion&) {
    a.version = true;
    return result;
  } catch (const CLI::ParseError& error) {
    result.error = error.what();
    return result;
  }

  // "item" needs no line of its own, because SingleItem is the default of the field. Other words
  // were refused by IsMode during the parse.
  if (typed.mode == "list") a.mode = collect::CollectMode::List;
  if (typed.mode == "shop") a.mode = collect::CollectMode::Shop;
  if (!typed.pages.empty()) a.pages = collect::PageRangeFromArgument(typed.pages);
  // IsFormat lets only "4" and "5" through, so whatever is not "4" here is 5. Without --format the
  // optional stays empty, which differs from a chosen 5.
  if (!typed.format.empty()) a.formatVersion = typed.format == "4" ? 4 : 5;

  // Asks whether the option was given, not whether its text is filled. An empty --check value thus
  // gets its own message and does not fall through to the rules for a run.
  if (check->count() > 0) {
    if (a.checkPackage.empty()) result.error = "--check: give the package file to check";
    return result;
  }
  // Has to come before the address rules, which would refuse --login as "nothing to do".
  if (a.login || a.logout) return result;
  // Once these tests pass, exactly one of listFile and addresses is filled, and list or shop mode
  // without --list has exactly one address. CliSession::Run relies on this when it takes
  // addresses.front(). An empty --list value counts as no list.
  if (!a.listFile.empty() && !a.addresses.empty()) {
    result.error = "give either --list or addresses, not both";
  } else if (a.listFile.empty() && a.addresses.empty()) {
    result.error = "nothing to do: give addresses, --list, --check, --login or --logout";
  } else if (a.mode != collect::CollectMode::SingleItem && a.addresses.size() > 1) {
    result.error = "list and shop mode take one address";
  }
  return result;
}

}  // namespace pelgrane::cli
