// pelgrane-world: the loopback test world as a program, for benchmarks and the demo.
//   pelgrane-world --port N [--https-port M] --fixtures DIR
//   pelgrane-world --demo [--demo-home DIR] [--port N] [--https-port M] --fixtures DIR
// Prints the addresses it listens on and the CA file to trust, then serves until a console stop
// (SIGINT/SIGTERM; on Windows Ctrl-C or Ctrl-Break).
// With --demo it also serves the demo shop and, given --demo-home, writes a program folder's
// deployment settings and credentials for it there.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "platform/console.h"

#include "support/owner_only_file.h"
#include "world/demo_shop.h"
#include "world/test_world.h"

namespace {

int Usage(const char* message) {
  std::fprintf(stderr,
               "pelgrane-world: %s\nusage: pelgrane-world --port N [--https-port M] --fixtures DIR\n"
               "       pelgrane-world --demo [--demo-home DIR] [--port N] [--https-port M] --fixtures DIR\n",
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

// The demo program folder: deployment settings pointing at this world and the demo
// credentials, readable by the owner only (the program refuses looser credentials).
bool WriteDemoHome(const pelgrane::world::TestWorld& world, const std::string& home) {
  std::error_code error;
  std::filesystem::create_directories(home, error);
  const std::filesystem::path folder(home);
  const std::filesystem::path credentials = folder / "credentials";
  std::filesystem::remove(credentials, error);
  {
    std::ofstream file(credentials, std::ios::binary);
    if (!file) return false;
    if (!pelgrane::testing::MakeOwnerOnly(credentials)) return false;
    file << pelgrane::world::kDemoCredentials;
    if (!file.flush()) return false;
  }
  std::ofstream deployment(folder / "deployment.ini", std::ios::binary | std::ios::trunc);
  deployment << pelgrane::world::DemoDeploymentSettings(world);
  return static_cast<bool>(deployment.flush());
}

}  // namespace

int main(int argc, char** argv) {
  pelgrane::world::WorldOptions options;
  bool havePort = false;
  bool haveFixtures = false;
  bool demo = false;
  std::string demoHome;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--demo") {
      demo = true;
      continue;
    }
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
    } else if (arg == "--demo-home") {
      demoHome = value;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (!demo && !havePort) return Usage("--port is required");
  if (!haveFixtures) return Usage("--fixtures is required");
  if (!demo && !demoHome.empty()) return Usage("--demo-home needs --demo");

  // Before the world's threads start, so that none of them is the one a stop signal ends.
  pelgrane::platform::ConsoleStop consoleStop;
  std::promise<void> stopRequested;
  try {
    pelgrane::world::TestWorld world(options);
    if (demo) pelgrane::world::AddDemoShop(world, options.fixturesDir);
    if (!demoHome.empty() && !WriteDemoHome(world, demoHome)) {
      std::fprintf(stderr, "pelgrane-world: cannot write the demo program folder %s\n", demoHome.c_str());
      return 1;
    }
    std::printf("http %s\nhttps %s\nca %s\n", world.HttpHost().c_str(), world.HttpsHost().c_str(),
                world.CaFile().c_str());
    if (demo) std::printf("shop https://%s/\n", world.HttpsHost().c_str());
    std::fflush(stdout);
    consoleStop.Watch([&stopRequested, once = std::make_shared<std::once_flag>()] {
      std::call_once(*once, [&] { stopRequested.set_value(); });
    });
    stopRequested.get_future().wait();
    consoleStop.EndWatch();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelgrane-world: %s\n", e.what());
    return 1;
  }
  return 0;
}
