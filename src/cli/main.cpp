// pelgrane-cli: the headless front end. Ctrl-C (SIGINT) and SIGTERM ask nothing: during a
// run they stop it and write what is complete.
#include <cstdio>

#include "cli/cli_check.h"
#include "cli/cli_run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  using namespace pelgrane::cli;
  pelgrane::platform::PrepareConsoleOutput();
  std::vector<std::string> args = pelgrane::platform::Utf8Arguments(argc, argv);
  const ParseResult parsed = ParseCliArguments(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "pelgrane-cli: %s\n%sRun pelgrane-cli --help for every option.\n", parsed.error.c_str(),
                 UsageText());
    return kExitUsage;
  }
  if (parsed.arguments.help) {
    std::fputs(HelpText().c_str(), stdout);
    return kExitDone;
  }
  if (parsed.arguments.version) {
    std::fputs(VersionText().c_str(), stdout);
    return kExitDone;
  }
  if (!parsed.arguments.checkPackage.empty()) {
    return RunPackageCheckWithRules(parsed.arguments.checkPackage, parsed.arguments.home, parsed.arguments.rules,
                                    stdout, stderr);
  }

  // Created before any other thread: each one started later leaves the stop request to it.
  pelgrane::platform::ConsoleStop stop;
  ConsoleOutput console(stdout, stderr, pelgrane::platform::IsTerminal(stderr));
  CliSession session(parsed.arguments, console);
  stop.Watch([&session] { session.Interrupt(); });
  const int status = session.Run();
  // The session is over: no stop request may reach it any more.
  stop.EndWatch();
  return status;
}
