// The pelgrane-world program stopped by SIGTERM: it answers, then exits cleanly and removes its
// certificate folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "world/test_client.h"
#include "world/test_world.h"

// POSIX leaves it to the program to declare this variable; no header has to.
extern char** environ;

namespace pelgrane::world {
namespace {

using testing::ReadFile;

const std::string kFixtures = PELGRANE_FIXTURES;

// Reads the port and CA path from the program's output, fetches a page, then checks that SIGTERM
// leads to exit code 0 and that the CA file is gone. Port 0 lets the system choose a free port, so
// the output is the only way to learn it.
TEST(WorldProgram, ServesFixturesAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string exe = PELGRANE_WORLD_EXE;
  std::string fixtures = kFixtures;
  char* argv[] = {
      exe.data(), const_cast<char*>("--port"), const_cast<char*>("0"), const_cast<char*>("--fixtures"), fixtures.data(),
      nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, a child that dies early gives end of file; otherwise fgets
  // would wait forever.
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char line[512];
  int httpPort = 0;
  std::string ca;
  for (int i = 0; i < 3 && std::fgets(line, sizeof line, lines) != nullptr; ++i) {
    // On the https and ca lines the match fails before the number, which leaves httpPort as it
    // was.
    std::sscanf(line, "http 127.0.0.1:%d", &httpPort);
    if (std::string(line).rfind("ca ", 0) == 0) ca = std::string(line + 3, std::strlen(line + 3) - 1);
  }
  ASSERT_GT(httpPort, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(ca)) << ca;
  httplib::Client client("127.0.0.1", httpPort);
  const httplib::Result res = client.Get("/world/page.html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, ReadFile(kFixtures + "/world/page.html"));
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::fclose(lines);
  EXPECT_FALSE(std::filesystem::exists(ca));
}

}  // namespace
}  // namespace pelgrane::world
