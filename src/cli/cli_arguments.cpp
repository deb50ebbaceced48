#include "cli/cli_arguments.h"

namespace pelgrane::cli {

const char* UsageText() {
  return "usage: pelgrane-cli [--home DIR] [--mode item|list|shop] [--pages S-E]\n"
         "                    [--list FILE.txt] [--export-list FILE.txt]\n"
         "                    [--format 4|5] [--out FILE.csv] [ADDRESS ...]\n";
}

ParseResult ParseCliArguments(const std::vector<std::string>& args) {
  ParseResult result;
  CliArguments& a = result.arguments;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        result.error = arg + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string v;
    if (arg == "-h" || arg == "--help") {
      a.help = true;
    } else if (arg == "--home") {
      if (!value(a.home)) return result;
    } else if (arg == "--mode") {
      if (!value(v)) return result;
      if (v == "item") a.mode = collect::CollectMode::SingleItem;
      else if (v == "list") a.mode = collect::CollectMode::List;
      else if (v == "shop") a.mode = collect::CollectMode::Shop;
      else { result.error = "--mode must be item, list or shop"; return result; }
    } else if (arg == "--pages") {
      if (!value(v)) return result;
      a.pages = collect::PageRangeFromArgument(v);
      if (!a.pages) { result.error = "--pages must be S-E, for example 1-20"; return result; }
    } else if (arg == "--list") {
      if (!value(a.listFile)) return result;
    } else if (arg == "--export-list") {
      if (!value(a.exportList)) return result;
    } else if (arg == "--format") {
      if (!value(v)) return result;
      if (v == "4") a.formatVersion = 4;
      else if (v == "5") a.formatVersion = 5;
      else { result.error = "--format must be 4 or 5"; return result; }
    } else if (arg == "--out") {
      if (!value(a.out)) return result;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      result.error = "unknown option " + arg;
      return result;
    } else if (arg == "--") {
      for (++i; i < args.size(); ++i) a.addresses.push_back(args[i]);
    } else {
      a.addresses.push_back(arg);
    }
  }
  if (a.help) return result;
  if (!a.listFile.empty() && !a.addresses.empty()) {
    result.error = "give either --list or addresses, not both";
  } else if (a.listFile.empty() && a.addresses.empty()) {
    result.error = "nothing to do: give addresses or --list";
  } else if (a.mode != collect::CollectMode::SingleItem && a.addresses.size() > 1) {
    result.error = "list and shop mode take one address";
  }
  return result;
}

}  // namespace pelgrane::cli
