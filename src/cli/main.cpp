// pelgrane-cli: the headless front end. Ctrl-C (SIGINT) and SIGTERM ask nothing: during a
// run they stop it and write what is complete.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "cli/cli_check.h"
#include "cli/cli_run.h"

int main(int argc, char** argv) {
  using namespace pelgrane::cli;
  std::vector<std::string> args(argv + 1, argv + argc);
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
    return RunPackageCheck(parsed.arguments.checkPackage, stdout, stderr);
  }

  // Every thread started from here on inherits the blocked signals; one thread takes them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);  // sent to the signal thread when the session is over
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  ConsoleOutput console(stdout, stderr, isatty(STDERR_FILENO) == 1);
  CliSession session(parsed.arguments, console);

  std::atomic<bool> finished{false};
  std::thread signalThread([&] {
    while (!finished) {
      const int signal = sigwaitinfo(&signals, nullptr);
      if ((signal == SIGINT || signal == SIGTERM) && !finished) session.Interrupt();
    }
  });
  const int status = session.Run();
  // The session is over: wake the signal thread at once instead of letting the exit wait for it.
  finished = true;
  pthread_kill(signalThread.native_handle(), SIGUSR1);
  signalThread.join();
  return status;
}
