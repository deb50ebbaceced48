// pelgrane-world: the loopback test world as a program, for benchmarks and the demo.
//   pelgrane-world --port N [--https-port M] --fixtures DIR
// Prints the addresses it listens on and the CA file to trust, then serves until SIGINT/SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "world/test_world.h"

namespace {

int Usage(const char* message) {
  std::fprintf(stderr, "pelgrane-world: %s\nusage: pelgrane-world --port N [--https-port M] --fixtures DIR\n",
               message);
  return 2;
}

bool ParsePort(const char* text, int& port) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  pelgrane::world::WorldOptions options;
  bool havePort = false;
  bool haveFixtures = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const char* value = argv[++i];
    if (arg == "--port") {
      if (!ParsePort(value, options.httpPort)) return Usage("--port needs a number from 0 to 65535");
      havePort = true;
    } else if (arg == "--https-port") {
      if (!ParsePort(value, options.httpsPort)) return Usage("--https-port needs a number from 0 to 65535");
    } else if (arg == "--fixtures") {
      options.fixturesDir = value;
      haveFixtures = true;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (!havePort || !haveFixtures) return Usage("--port and --fixtures are required");

  // Block the stop signals in every thread (the world's threads inherit the mask) and take them here.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  try {
    pelgrane::world::TestWorld world(options);
    std::printf("http %s\nhttps %s\nca %s\n", world.HttpHost().c_str(), world.HttpsHost().c_str(),
                world.CaFile().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelgrane-world: %s\n", e.what());
    return 1;
  }
  return 0;
}
